#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The executable file names (without folder) of the running processes the user may see;
// empty when the list cannot be read.
QStringList runningProcessNames();

// True when the file system that holds `path` can be read.
bool isDriveReady(const QString &path);

// The program's version as four numbers "major.minor.release.build"; "0.0.0.0" when none
// was compiled in.
QString fileVersionText();

// `version` ("1.2.3.4", "1.2", "1.2.3.") as four numbers, missing ones 0; "0.0.0.0" when it
// is not made of numbers.
QString versionTextOf(const QString &version);

} // namespace bc
