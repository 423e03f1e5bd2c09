#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The per-user working folder: "Local AppData" + "/Temp", else the system
// temporary folder.
QString userTmpDir();
QString viewFolder(const QString &userTmpDir);
// Creates the view folder with its parents when missing; errors are not reported.
void ensureViewFolder(const QString &userTmpDir);

// The folder shown at start: the Desktop shell folder when it exists, else the
// home folder, else the root.
QString startFolder();

// Whether the view folder may be emptied: exactly one running process is this
// program (names compared ignoring case).
bool isOnlyRunningCopy(const QStringList &processNames, const QString &ownName);
// Deletes every file and sub-folder of the view folder; what cannot be deleted stays.
void cleanViewFolder(const QString &userTmpDir);

} // namespace bc
