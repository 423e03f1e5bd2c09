#pragma once

#include <QString>

// Low-level moves and copies shared by the folder operations. None of them asks anything;
// each returns false (with a message in `error` when given) on failure and never leaves a
// half-written file under the final name.
namespace bc::transfer {

// True when something (also a dangling link) exists at `path`.
bool entryExists(const QString &path);

// A real folder, not a link to one.
bool isPlainDir(const QString &path);

// Moves a file or a link to `target`. Without `replace` an existing target is left alone
// and the move fails; with it the target is replaced, and stays intact when the move fails.
bool moveFile(const QString &source, const QString &target, bool replace, QString *error);

// Copies a file's contents to `target` (same rules for `replace` as moveFile).
bool copyFile(const QString &source, const QString &target, bool replace, QString *error);

// Copies a folder with all its contents to `target`, which must not exist.
bool copyTree(const QString &source, const QString &target, QString *error);

// Moves a folder to `target`, which must not exist; across file systems: copy, then delete.
bool moveTree(const QString &source, const QString &target, QString *error);

// Deletes a folder with its contents, never following links; false when anything stayed.
bool removeTree(const QString &path);

// True when `inner` is `outer` or lies below it (both resolved through links).
bool isSameOrInside(const QString &inner, const QString &outer);

} // namespace bc::transfer
