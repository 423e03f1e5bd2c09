/*
 * Moves or copies a list of paths into a destination folder, and sends single folder entries to
 * the trash. shellMoveOrCopy creates one MoveCopyRun per call. That object carries the failed and
 * cancelled flags and any remembered answer-for-all across every item, including the children
 * reached through merge, which calls back into moveOrCopyItem. Collisions are settled by
 * numbering, folder merging or a ConflictResolver, falling back to the process-wide default held
 * in an atomic pointer. Cancellation outranks failure in the returned code.
 */
#include "core/util/shell_file_ops.h"

#include "core/platform/logging.h"
#include "core/util/conflict_resolver.h"
#include "core/util/file_transfer.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <optional>

namespace bc {

namespace {

// The resolver is not owned here; it is stored and loaded atomically, so a store on one thread
// never tears a load on another.
std::atomic<ConflictResolver *> g_defaultResolver{nullptr};

// "name (n).ext" for n = 2, 3, ... : the first name that is free.
std::optional<QString> freeNumberedName(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    // A folder's name is never split: folder "photos.v2" becomes "photos.v2 (2)", while file
    // "a.txt" becomes "a (2).txt" and ".bashrc" becomes " (2).bashrc".
    const QString ext = transfer::isPlainDir(target) ? QString() : fileExtension(name);
    const QString base = name.left(name.size() - ext.size());
    // Tries 2 through 9999 and gives nullopt when all are taken; every caller turns that into a
    // failure.
    for (int n = 2; n < 10000; ++n) {
        const QString candidate =
            joinPath(info.path(), QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
        if (!transfer::entryExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

class MoveCopyRun
{
public:
    MoveCopyRun(ConflictResolver *resolver, bool rename, bool move)
        : m_resolver(resolver), m_rename(rename), m_move(move)
    {}

    void moveOrCopyItem(const QString &source, const QString &target);
    int result() const
    {
        if (m_cancelled)
            return kShellOpCancelled;
        return m_failed ? kShellOpFailed : kShellOpOk;
    }
    bool cancelled() const { return m_cancelled; }

private:
    ConflictAnswer ask(const QString &source, const QString &target);
    void fail(const QString &text)
    {
        qCWarning(lcBrindlecap).noquote() << text;
        m_failed = true;
    }
    void place(const QString &source, const QString &target, bool replace);
    void merge(const QString &sourceDir, const QString &targetDir);

    ConflictResolver *m_resolver;
    bool m_rename;
    bool m_move;
    bool m_failed = false;
    bool m_cancelled = false;
    // Set once the resolver answers with forAll and any choice except Cancel; from then on, ask
    // returns it for every conflict of the run without calling the resolver.
    std::optional<ConflictChoice> m_forAll;
};

ConflictAnswer MoveCopyRun::ask(const QString &source, const QString &target)
{
    if (m_forAll)
        return {*m_forAll, true};
    // Without any resolver, a conflict that needs a question leaves the item where it is.
    if (!m_resolver)
        return {ConflictChoice::Skip, false};
    const ConflictAnswer answer = m_resolver->askConflict(source, target);
    if (answer.forAll && answer.choice != ConflictChoice::Cancel)
        m_forAll = answer.choice;
    return answer;
}

void MoveCopyRun::place(const QString &source, const QString &target, bool replace)
{
    QString error;
    bool ok = false;
    // Folder sources go through the tree functions, which ignore `replace`. A failed copy has its
    // partial target tree removed, while after a failed move the target is left as it is.
    if (transfer::isPlainDir(source)) {
        ok = m_move ? transfer::moveTree(source, target, &error)
                    : transfer::copyTree(source, target, &error);
        if (!ok && !m_move)
            transfer::removeTree(target);
    } else {
        ok = m_move ? transfer::moveFile(source, target, replace, &error)
                    : transfer::copyFile(source, target, replace, &error);
    }
    if (!ok)
        fail(error);
}

void MoveCopyRun::merge(const QString &sourceDir, const QString &targetDir)
{
    const QFileInfoList entries = QDir(sourceDir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Checked before each child, so a Cancel deep inside a merge stops the remaining siblings
        // and every enclosing merge, and skips their rmdir of the source.
        if (m_cancelled)
            return;
        moveOrCopyItem(entry.filePath(), joinPath(targetDir, entry.fileName()));
    }
    if (m_move && !m_cancelled)
        QDir().rmdir(sourceDir); // stays when a skipped or failed item is still inside
}

void MoveCopyRun::moveOrCopyItem(const QString &source, const QString &target)
{
    if (m_cancelled)
        return;
    if (!transfer::entryExists(source)) {
        fail(QStringLiteral("Not found: %1").arg(source));
        return;
    }
    const bool sourceIsDir = transfer::isPlainDir(source);
    QString to = target;
    if (transfer::entryExists(to)) {
        // Both names resolve to one file and the source is not a link, as when copying "/a/x" into
        // "/a". A link pointing at the target does not count, because its canonical path is the
        // link's target, so it goes on to normal conflict handling.
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(to).canonicalFilePath() &&
            !QFileInfo(source).isSymLink()) {
            // The item is already where it should go: a move has nothing to do, a copy
            // gets a new name as a copy beside its original.
            if (m_move)
                return;
            const std::optional<QString> free = freeNumberedName(to);
            if (!free) {
                fail(QStringLiteral("No free name for %1").arg(to));
                return;
            }
            place(source, *free, false);
            return;
        }
        // With renaming on, every collision gets a numbered name, folder against folder too: there
        // is no merge and no question.
        if (m_rename) {
            const std::optional<QString> free = freeNumberedName(to);
            if (!free) {
                fail(QStringLiteral("No free name for %1").arg(to));
                return;
            }
            place(source, *free, false);
            return;
        }
        const bool targetIsDir = transfer::isPlainDir(to);
        // A folder meeting a folder merges without a question; only the children's own conflicts
        // may reach ask.
        if (sourceIsDir && targetIsDir) {
            merge(source, to);
            return;
        }
        const ConflictAnswer answer = ask(source, to);
        switch (answer.choice) {
        case ConflictChoice::Skip:
            return;
        case ConflictChoice::Cancel:
            m_cancelled = true;
            return;
        case ConflictChoice::Rename: {
            const std::optional<QString> free = freeNumberedName(to);
            if (!free) {
                fail(QStringLiteral("No free name for %1").arg(to));
                return;
            }
            place(source, *free, false);
            return;
        }
        case ConflictChoice::Overwrite:
            // A folder never silently replaces a file or the other way round.
            if (sourceIsDir || targetIsDir) {
                fail(QStringLiteral("Cannot replace %1 with %2").arg(to, source));
                return;
            }
            place(source, to, true);
            return;
        }
        return;
    }
    place(source, to, false);
}

} // namespace

ConflictResolver *defaultConflictResolver()
{
    return g_defaultResolver.load();
}

void setDefaultConflictResolver(ConflictResolver *resolver)
{
    g_defaultResolver.store(resolver);
}

int shellMoveOrCopy(ConflictResolver *owner, const QStringList &paths, const QString &destination,
                    bool renameOnCollision, bool move)
{
    if (!QDir().mkpath(destination)) {
        qCWarning(lcBrindlecap).noquote() << "Cannot create folder" << destination;
        return kShellOpFailed;
    }
    // One run serves all paths, so an answer given for all conflicts also applies to later paths.
    MoveCopyRun run(owner ? owner : defaultConflictResolver(), renameOnCollision, move);
    bool refused = false;
    for (const QString &path : paths) {
        if (run.cancelled())
            break;
        // Trailing separators are stripped so that fileName() yields the folder's own name:
        // "/a/b/" gives the target destination + "/b".
        const QString source = excludeTrailingBackslashes(path);
        if (transfer::isPlainDir(source) && transfer::isSameOrInside(destination, source)) {
            // A folder cannot go into itself or into one of its own subfolders.
            qCWarning(lcBrindlecap).noquote() << "Cannot put" << source << "into" << destination;
            refused = true;
            continue;
        }
        run.moveOrCopyItem(source, joinPath(destination, QFileInfo(source).fileName()));
    }
    const int result = run.result();
    // A refused self-nesting turns Ok into Failed but never hides a cancellation, which still
    // returns kShellOpCancelled.
    if (result == kShellOpOk && refused)
        return kShellOpFailed;
    return result;
}

bool shellDeleteToRecycleBin(const QString &folder, const QStringList &names)
{
    bool allDone = true;
    // Every name is tried even after one fails, and an empty list returns true.
    for (const QString &name : names) {
        // A row name is one entry of the folder; anything else could reach outside it.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')) {
            allDone = false;
            continue;
        }
        const QString path = joinPath(folder, name);
        if (!transfer::entryExists(path) || !QFile::moveToTrash(path))
            allDone = false;
    }
    return allDone;
}

} // namespace bc
