#pragma once

#include <QString>

namespace bc {

// The folder whose work files a cancelled run may have left: the folder part of the
// archive label, or the current folder when the label is a bare file name.
QString workFileFolder(const QString &archiveLabel);

// Deletes the console archiver's work files ("arcwork*.tmp", regular files only, matched
// with case) directly in `folder`. Returns how many were removed.
int removeArchiverWorkFiles(const QString &folder);

} // namespace bc
