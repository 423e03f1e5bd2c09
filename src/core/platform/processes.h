#pragma once

#include <QString>
#include <QStringList>

namespace bc::platform {

// The executable file name (no folder) of every process whose /proc/<pid>/exe can be
// read; empty when the process list cannot be read.
QStringList runningProcessNames();
// The file name of this process's executable, by the same rule.
QString ownExecutableName();

} // namespace bc::platform
