#pragma once

#include <QString>
#include <QStringList>

namespace bc {

class ConflictResolver;

// Results of shellMoveOrCopy.
constexpr int kShellOpOk = 0;
constexpr int kShellOpFailed = 1;    // at least one item could not be moved or copied
constexpr int kShellOpCancelled = 2; // the user cancelled at a conflict question

// Moves (`move`) or copies every path into `destination` (created when missing). Folders
// that meet an existing folder are merged. With `renameOnCollision` a colliding item gets
// the first free name "name (2).ext", "name (3).ext", ...; otherwise `owner` (or the
// default resolver) is asked per conflict. Runs on the UI thread.
int shellMoveOrCopy(ConflictResolver *owner, const QStringList &paths, const QString &destination,
                    bool renameOnCollision, bool move);

// Moves folder + name of every entry to the desktop's trash. Names are single entries of
// the folder. True when every entry went to the trash.
bool shellDeleteToRecycleBin(const QString &folder, const QStringList &names);

} // namespace bc
