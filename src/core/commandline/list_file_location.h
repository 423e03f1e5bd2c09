#pragma once

#include <QString>

namespace bc::commandline {

// Where the file manager's extension leaves the list files it names on the command line:
// the view folder of the user's own working folder (private data is never read from a
// folder other users share).
QString shellListFileFolder();

// A list file is named by a bare file name: no separator, not "." or "..", no control
// character.
bool isPlainListFileName(const QString &name);

// The folder is a real folder (not a link) that belongs to this user and that nobody else
// may write into, so no other user can have put a file there.
bool folderBelongsToUser(const QString &folder);

// The list file `name` in `folder`, checked as above. Empty, with the reason in `error`,
// when the name or the folder is refused.
QString listFilePath(const QString &folder, const QString &name, QString *error);

} // namespace bc::commandline
