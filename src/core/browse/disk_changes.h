#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace bc {

// Moves the named entries of `folder` to the desktop's trash, where the user can take
// them back. Returns the names that stayed: gone already, no single entry of the folder,
// or refused by the trash. An empty list means every entry went.
QStringList moveEntriesToTrash(const QString &folder, const QStringList &names);

enum class DiskRenameResult
{
    Renamed,
    Unchanged,     // the new name is the old one
    InvalidName,   // empty or blank, ".", "..", a separator or a control character
    SourceMissing, // the entry to rename is gone
    TargetExists,  // another entry has the new name and nobody was asked: no question was
                   // given, or a folder is on either side (a folder is never replaced)
    Declined,      // the user chose to keep the other entry
    Failed,        // the file system refused; the reason is in `error`
};

// Asked before the entry at `existingPath` is replaced; true replaces it.
using ReplaceQuestion = std::function<bool(const QString &existingPath)>;

// Renames the entry `oldName` of `folder` to `newName` in the same folder; links are
// renamed themselves, never followed. Another entry of the new name is replaced only
// when `askReplace` answers yes, and only when both are files or links. A rename that
// changes only the case works on file systems that ignore case, too.
DiskRenameResult renameEntryOnDisk(const QString &folder, const QString &oldName,
                                   const QString &newName, const ReplaceQuestion &askReplace = {},
                                   QString *error = nullptr);

} // namespace bc
