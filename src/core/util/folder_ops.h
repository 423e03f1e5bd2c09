#pragma once

#include <QString>

namespace bc {

class ConflictResolver;

// True when a scratch file can be created, closed and deleted in `folder`.
bool isFolderWritable(const QString &folder);

// Creates a new hidden folder (".TmpDir" + random) in `baseFolder`, readable by the user
// only; its path, or "" on failure.
QString createHiddenTempFolder(const QString &baseFolder);

// Creates the file's folder when needed, then creates or truncates the file. False (and the
// reason in `error`) on failure.
bool createEmptyTextFile(const QString &filePath, QString *error = nullptr);

// Deletes the folder with everything in it (links are removed, never followed). True when
// the folder itself is gone at the end; false at once when it does not exist.
bool deleteFolderTree(const QString &folder);

// Moves the contents of `source` into `destination` (created when missing):
//   mode 0: `owner` (or the default resolver) is asked per conflict; a rename gives
//           "name (2).ext", "name (3).ext", ...;
//   mode 1: existing files and links are replaced;
//   mode 2: existing entries are kept and the source entry stays;
//   mode 3: the entry is stored as "name (0).ext", "name (1).ext", ... the first free one.
// Folders meeting a real folder are merged; nothing is ever written through a link in the
// destination (what each mode does with one is in docs/extraction.md). Links of the
// source are placed last and only when their target stays inside the destination.
// Returns false when the source does not exist, a move failed or a link was refused (the
// first reason in `error`); the rest is moved all the same.
bool moveFolderTree(ConflictResolver *owner, const QString &source, const QString &destination,
                    int mode, QString *error = nullptr);

} // namespace bc
