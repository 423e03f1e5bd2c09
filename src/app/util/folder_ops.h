#pragma once

#include <QString>

namespace bc {

class ConflictResolver;

// True when a scratch file can be created, closed and deleted in `folder`.
bool IsFolderWritable(const QString &folder);

// Creates a new hidden folder (".TmpDir" + random) in `baseFolder`, readable by the user
// only; its path, or "" on failure.
QString CreateHiddenTempFolder(const QString &baseFolder);

// Creates the file's folder when needed, then creates or truncates the file. False (and the
// reason in `error`) on failure.
bool CreateEmptyTextFile(const QString &filePath, QString *error = nullptr);

// Deletes the folder with everything in it (links are removed, never followed). True when
// the folder itself is gone at the end; false at once when it does not exist.
bool DeleteFolderTree(const QString &folder);

// Moves the contents of `source` into `destination` (created when missing):
//   mode 0: all at once through ShellMoveOrCopy (conflicts go to `owner`);
//   mode 1: existing files are replaced;
//   mode 2: existing files are kept and the source file stays;
//   mode 3: the file is stored as "name (0).ext", "name (1).ext", ... the first free one.
// Folders below are handled the same way, one level at a time. Returns false when the
// source does not exist or a move failed (the reason in `error`).
bool MoveFolderTree(ConflictResolver *owner, const QString &source, const QString &destination,
                    int mode, QString *error = nullptr);

} // namespace bc
