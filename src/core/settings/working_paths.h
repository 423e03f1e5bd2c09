#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The per-user working folder: "Local AppData" + "/Temp", where "Local AppData" is the
// stored shell folder or, when none is stored, $XDG_CACHE_HOME/brindlecap.
QString userTmpDir();
QString viewFolder(const QString &userTmpDir);
// Creates the view folder with its parents when missing (mode 0700) and makes sure it is
// private: a real folder, not a link, owned by this user, closed to everyone else. False
// when it cannot be made so; nothing private may be written there then.
bool ensureViewFolder(const QString &userTmpDir);
// The working folder whose view folder is private: the stored one when it can be made so,
// else the one under $XDG_CACHE_HOME. Creates the view folder.
QString privateUserTmpDir();

// The folder shown at start: the Desktop shell folder when it exists, else the
// home folder, else the root.
QString startFolder();

// Whether the view folder may be emptied: exactly one running process is this
// program (names compared ignoring case).
bool isOnlyRunningCopy(const QStringList &processNames, const QString &ownName);
// Deletes every file and sub-folder of the view folder; what cannot be deleted stays.
// Links are removed, never followed; a view folder that is itself a link, or not this
// user's, is left alone.
void cleanViewFolder(const QString &userTmpDir);

} // namespace bc
