/*
 * Moves every entry of a source folder into a destination folder, both held open by descriptor,
 * and settles name clashes by mode or by asking a ConflictResolver. run() first lifts every
 * symbolic link out of the source into m_links, then walks the source tree. A folder missing at
 * the destination moves with one rename, an existing folder is merged entry by entry, and files
 * are renamed into place. Afterwards links are made again under wherever their folders went, each
 * checked with isSafeLinkTarget against the destination as it then stands, and folder times
 * disturbed by removing links are put back. Only the first failure's text is kept while the walk
 * goes on; a Cancel answer stops it.
 */
#include "core/engine/pathsafety/safe_merge.h"

#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/pathsafety/path_safety.h"
#include "core/util/conflict_resolver.h"
#include "core/util/path_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::pathsafety {

namespace {

// joinRelative("", "a") is "a"; joinRelative("x/y", "a") is "x/y/a".
QString joinRelative(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString lastName(const QString &relative)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole string: lastName("a") is
    // "a", and lastName("x/a") is "a".
    return relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    // parentOf("a") is "" (the root); parentOf("x/y/a") is "x/y".
    return slash < 0 ? QString() : relative.left(slash);
}

QString errnoText()
{
    // Reads errno as it stands, so it has to be called before anything else can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One merge run. m_forAll, m_links, m_folderTimes and m_folders carry state from one step of run()
// to the next, so each run needs a fresh object.
class TreeMerge
{
public:
    TreeMerge(MergeMode mode, ConflictResolver *resolver, const QString &source,
              const QString &destination)
        : m_mode(mode), m_resolver(resolver), m_source(source), m_destination(destination)
    {}

    MergeResult run(const DirHandle &source, const DirHandle &destination);

private:
    enum class Action
    {
        Replace,
        Keep,
        Rename,
        Stop,
    };
    struct TakenLink
    {
        QString relative; // below the source
        QByteArray target;
    };
    // Where a folder of the source went: nowhere (kept aside), or a folder of the
    // destination; `whole` when it moved with one rename and its own times are the archive's.
    struct Placed
    {
        std::optional<QString> relative;
        bool whole = false;
    };
    // A source folder's access and modification times from before its links were removed, in the
    // order futimens expects.
    struct FolderTime
    {
        QString relative;
        timespec times[2];
    };

    void takeLinks(const DirHandle &dir, const QString &relative);
    void mergeFolder(const DirHandle &src, const DirHandle &dst, const QString &srcRel,
                     const QString &dstRel);
    void mergeSubfolder(const DirHandle &src, const DirHandle &dst, const QString &name,
                        const QString &srcRel, const QString &dstRel);
    void mergeFile(const DirHandle &src, const DirHandle &dst, const QString &name,
                   const QString &srcRel, const QString &dstRel);
    void placeLinks();
    void placeLink(const TakenLink &link);
    void restoreFolderTimes();
    std::optional<QString> moveUnderFreeName(const DirHandle &src, const QString &name,
                                             const DirHandle &dst, bool folder);
    std::optional<Placed> placedFolder(const QString &srcRel) const;

    Action decide(const QString &srcRel, const QString &dstRel);
    void fail(const QString &text);
    QString sourcePath(const QString &relative) const { return joinPath(m_source, relative); }
    QString destinationPath(const QString &relative) const
    {
        return joinPath(m_destination, relative);
    }

    const MergeMode m_mode;
    ConflictResolver *const m_resolver;
    const QString m_source;
    const QString m_destination;
    // Set by run(); placeLink and restoreFolderTimes open destination folders from it.
    const DirHandle *m_dstRoot = nullptr;
    // An answer given "for all"; later conflicts take it without asking.
    std::optional<ConflictChoice> m_forAll;
    QList<TakenLink> m_links;
    QList<FolderTime> m_folderTimes;
    // Keyed by the folder's path below the source, with "" for the root; placedFolder looks up the
    // nearest recorded ancestor.
    QHash<QString, Placed> m_folders;
    MergeResult m_result;
};

MergeResult TreeMerge::run(const DirHandle &source, const DirHandle &destination)
{
    m_dstRoot = &destination;
    // Mapping the source root to the destination root gives placedFolder an entry that every walk
    // up reaches.
    m_folders.insert(QString(), Placed{QString(), false});
    // Links go last, so no entry of this tree can be moved through one, and each is
    // checked against the destination as it is then.
    takeLinks(source, QString());
    mergeFolder(source, destination, QString(), QString());
    if (!m_result.cancelled)
        placeLinks();
    // Runs after a cancel as well, for the folders that had already moved whole.
    restoreFolderTimes();
    return m_result;
}

void TreeMerge::takeLinks(const DirHandle &dir, const QString &relative)
{
    bool tookOne = false;
    struct stat before
    {};
    // Times are read before any link is removed, because unlinking changes the folder's
    // modification time.
    const bool haveTimes = ::fstat(dir.fd(), &before) == 0;
    const QList<DirEntry> entries = dir.entries();
    for (const DirEntry &entry : entries) {
        const QString path = joinRelative(relative, entry.name);
        if (entry.kind == EntryKind::Folder) {
            takeLinks(dir.child(entry.name), path);
        } else if (entry.kind == EntryKind::Link) {
            const QByteArray target = readLinkAt(dir, entry.name);
            // With flags 0, unlinkat removes the link itself, never what it points to.
            if (::unlinkat(dir.fd(), nativeName(entry.name).constData(), 0) != 0) {
                fail(QStringLiteral("Cannot move the link %1: %2")
                         .arg(sourcePath(path), errnoText()));
                continue;
            }
            tookOne = true;
            // A link whose target reads as empty is removed but not made again.
            if (!target.isEmpty())
                m_links.append({path, target});
        }
    }
    // Taking a link out changed the folder; it gets the time it had.
    if (tookOne && haveTimes && !relative.isEmpty())
        m_folderTimes.append({relative, {before.st_atim, before.st_mtim}});
}

void TreeMerge::mergeFolder(const DirHandle &src, const DirHandle &dst, const QString &srcRel,
                            const QString &dstRel)
{
    // The list is read once, before anything moves, and comes sorted by name.
    const QList<DirEntry> entries = src.entries();
    for (const DirEntry &entry : entries) {
        // Checked before each entry, so a Cancel answer ends the walk at once.
        if (m_result.cancelled)
            return;
        // Everything that is not a real folder goes through mergeFile; the links were already
        // taken out by takeLinks.
        if (entry.kind == EntryKind::Folder)
            mergeSubfolder(src, dst, entry.name, srcRel, dstRel);
        else
            mergeFile(src, dst, entry.name, srcRel, dstRel);
    }
}

void TreeMerge::mergeSubfolder(const DirHandle &src, const DirHandle &dst, const QString &name,
                               const QString &srcRel, const QString &dstRel)
{
    const QString srcPath = joinRelative(srcRel, name);
    const QString dstPath = joinRelative(dstRel, name);
    EntryKind existing = dst.kindOf(name);
    if (existing == EntryKind::Missing) {
        // Nothing below can meet a conflict: the whole folder moves in one step.
        if (moveAt(src, name, dst, name, false)) {
            // Marked whole: the folder came over with one rename, so its times are still the
            // source's.
            m_folders.insert(srcPath, Placed{dstPath, true});
            return;
        }
        if (errno == EXDEV) {
            // Another file system below the destination: made anew and filled.
            DirHandle made = dst.child(name, true);
            if (!made.isValid()) {
                fail(QStringLiteral("Cannot create folder %1").arg(destinationPath(dstPath)));
                return;
            }
            // Not whole: the new folder has fresh times, so restoreFolderTimes leaves it alone.
            m_folders.insert(srcPath, Placed{dstPath, false});
            mergeFolder(src.child(name), made, srcPath, dstPath);
            ::unlinkat(src.fd(), nativeName(name).constData(), AT_REMOVEDIR);
            return;
        }
        if (errno != EEXIST) {
            fail(
                QStringLiteral("Cannot move to %1: %2").arg(destinationPath(dstPath), errnoText()));
            return;
        }
        // EEXIST means something appeared at the name between kindOf and the move; it is looked at
        // again and handled below.
        existing = dst.kindOf(name);
    }
    // With a real folder on both sides, the two are merged entry by entry; the destination folder
    // keeps its own times, so it is not whole.
    if (existing == EntryKind::Folder) {
        const DirHandle from = src.child(name);
        const DirHandle into = dst.child(name);
        if (!from.isValid() || !into.isValid()) {
            fail(QStringLiteral("Cannot open folder %1").arg(destinationPath(dstPath)));
            return;
        }
        m_folders.insert(srcPath, Placed{dstPath, false});
        mergeFolder(from, into, srcPath, dstPath);
        // As a shell move: the source folder goes once it is empty.
        if (m_mode == MergeMode::Ask && !m_result.cancelled)
            ::unlinkat(src.fd(), nativeName(name).constData(), AT_REMOVEDIR);
        return;
    }
    // A link, file or something else where the folder goes; nothing is ever written
    // through it.
    switch (decide(srcPath, dstPath)) {
    case Action::Stop:
        return;
    case Action::Keep:
        // Kept aside: placeLink later drops every link that was below this folder.
        m_folders.insert(srcPath, Placed{std::nullopt, false});
        return;
    case Action::Rename: {
        // After a successful move under a free name the folder counts as whole; when no name was
        // free, the folder stays in the source and its links are dropped.
        const std::optional<QString> newName = moveUnderFreeName(src, name, dst, true);
        m_folders.insert(
            srcPath, Placed{newName ? std::optional(joinRelative(dstRel, *newName)) : std::nullopt,
                            bool(newName)});
        return;
    }
    case Action::Replace:
        break;
    }
    // Replace only ever removes a link; a file or other entry where the folder should go is
    // reported, and the folder is kept aside.
    if (existing != EntryKind::Link) {
        fail(QStringLiteral("A file is in the way: %1").arg(destinationPath(dstPath)));
        m_folders.insert(srcPath, Placed{std::nullopt, false});
        return;
    }
    // The link itself goes, never what it points to; the folder takes its place.
    if (::unlinkat(dst.fd(), nativeName(name).constData(), 0) != 0 ||
        !moveAt(src, name, dst, name, false)) {
        fail(QStringLiteral("Cannot replace %1: %2").arg(destinationPath(dstPath), errnoText()));
        m_folders.insert(srcPath, Placed{std::nullopt, false});
        return;
    }
    // The folder took the link's place with one rename, so it is whole.
    m_folders.insert(srcPath, Placed{dstPath, true});
}

void TreeMerge::mergeFile(const DirHandle &src, const DirHandle &dst, const QString &name,
                          const QString &srcRel, const QString &dstRel)
{
    const QString srcPath = joinRelative(srcRel, name);
    const QString dstPath = joinRelative(dstRel, name);
    // In Overwrite mode decide would always answer Replace, so the kindOf check and the question
    // are skipped.
    if (m_mode == MergeMode::Overwrite) {
        // One rename, whatever is there: it replaces a file or a link (never writing
        // through it) and refuses a folder.
        if (moveAt(src, name, dst, name, true))
            return;
        // These errno values are taken to mean that a folder holds the name.
        if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)
            fail(QStringLiteral("A folder is in the way: %1").arg(destinationPath(dstPath)));
        else
            fail(
                QStringLiteral("Cannot move to %1: %2").arg(destinationPath(dstPath), errnoText()));
        return;
    }
    EntryKind existing = dst.kindOf(name);
    if (existing == EntryKind::Missing) {
        // Without replace the move fails with EEXIST when something took the name meanwhile; that
        // case then goes on to decide.
        if (moveAt(src, name, dst, name, false))
            return;
        if (errno != EEXIST) {
            fail(
                QStringLiteral("Cannot move to %1: %2").arg(destinationPath(dstPath), errnoText()));
            return;
        }
        existing = dst.kindOf(name);
    }
    switch (decide(srcPath, dstPath)) {
    // Both Stop and Keep leave the file in the source.
    case Action::Stop:
    case Action::Keep:
        return;
    case Action::Rename:
        moveUnderFreeName(src, name, dst, false);
        return;
    case Action::Replace:
        break;
    }
    // Never delete a folder to make room for a file.
    if (existing == EntryKind::Folder) {
        fail(QStringLiteral("A folder is in the way: %1").arg(destinationPath(dstPath)));
        return;
    }
    // A rename replaces a link at the name, it never writes through it.
    if (!moveAt(src, name, dst, name, true))
        fail(QStringLiteral("Cannot move to %1: %2").arg(destinationPath(dstPath), errnoText()));
}

std::optional<QString> TreeMerge::moveUnderFreeName(const DirHandle &src, const QString &name,
                                                    const DirHandle &dst, bool folder)
{
    // The candidate is the base, then " (n)", then the extension part; a folder "pics" tries "pics
    // (2)", "pics (3)" and so on in Ask mode, and "pics (0)" first in the other modes.
    const QString ext = folder ? QString() : fileExtension(name);
    const QString base = name.left(name.size() - ext.size());
    // The mode's own numbers start at 0; a shell-style question's at 2.
    for (int n = m_mode == MergeMode::Ask ? 2 : 0; n <= 9999; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        // Names already taken are passed over; EEXIST from the move means the name was taken
        // meanwhile, and the next number is tried.
        if (dst.kindOf(candidate) != EntryKind::Missing)
            continue;
        if (moveAt(src, name, dst, candidate, false))
            return candidate;
        if (errno != EEXIST) {
            fail(QStringLiteral("Cannot move %1: %2").arg(name, errnoText()));
            return std::nullopt;
        }
    }
    return std::nullopt; // every name is taken: the entry stays where it is
}

std::optional<TreeMerge::Placed> TreeMerge::placedFolder(const QString &srcRel) const
{
    // Walks up from srcRel to the nearest recorded folder and adds back the path below it: with
    // "a" placed at "a (2)", "a/b/c" gives "a (2)/b/c" and takes its whole flag from "a".
    QString key = srcRel;
    QString rest;
    for (;;) {
        const auto it = m_folders.constFind(key);
        if (it != m_folders.cend()) {
            // A folder kept aside hides everything below it.
            if (!it->relative)
                return Placed{std::nullopt, false};
            return Placed{rest.isEmpty() ? *it->relative : joinRelative(*it->relative, rest),
                          it->whole};
        }
        // Reached only when even the root has no entry, which run() rules out.
        if (key.isEmpty())
            return std::nullopt;
        rest = rest.isEmpty() ? lastName(key) : lastName(key) + QLatin1Char('/') + rest;
        key = parentOf(key);
    }
}

void TreeMerge::placeLinks()
{
    for (const TakenLink &link : std::as_const(m_links)) {
        if (m_result.cancelled)
            return;
        placeLink(link);
    }
}

void TreeMerge::placeLink(const TakenLink &link)
{
    const std::optional<Placed> folder = placedFolder(parentOf(link.relative));
    // An unknown folder and a folder kept aside both drop the link, with no failure recorded.
    if (!folder || !folder->relative)
        return; // its folder was kept aside, and the link with it
    const QString name = lastName(link.relative);
    const QString dstPath = joinRelative(*folder->relative, name);
    // The decoded text is used only for the check and for messages; symlinkat gets the stored
    // bytes unchanged.
    const QString target = QFile::decodeName(link.target);
    // Opened without create: the folder has to exist in the destination as a real folder.
    const DirHandle parent = m_dstRoot->descend(*folder->relative);
    if (!parent.isValid()) {
        fail(QStringLiteral("Cannot create the link %1").arg(destinationPath(dstPath)));
        return;
    }
    // Checked now, after every file and folder is in place, so the target is resolved through the
    // destination as it finally stands.
    if (!isSafeLinkTarget(*m_dstRoot, dstPath, target)) {
        fail(QStringLiteral("Skipped the link %1: its target %2 leads outside %3")
                 .arg(dstPath, target, m_destination));
        return;
    }
    const auto makeLink = [&](const QString &at) {
        return ::symlinkat(link.target.constData(), parent.fd(), nativeName(at).constData()) == 0;
    };
    EntryKind existing = parent.kindOf(name);
    if (existing == EntryKind::Missing) {
        if (makeLink(name))
            return;
        if (errno != EEXIST) {
            fail(QStringLiteral("Cannot create the link %1: %2")
                     .arg(destinationPath(dstPath), errnoText()));
            return;
        }
        existing = parent.kindOf(name);
    }
    // decide is given the path below the source, where the link was before takeLinks removed it.
    switch (decide(link.relative, dstPath)) {
    case Action::Stop:
    case Action::Keep:
        return;
    case Action::Rename: {
        const QString ext = fileExtension(name);
        const QString base = name.left(name.size() - ext.size());
        // Uses the same numbering as moveUnderFreeName; when no number is free the link is dropped
        // and no failure is recorded.
        for (int n = m_mode == MergeMode::Ask ? 2 : 0; n <= 9999; ++n) {
            const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
            if (parent.kindOf(candidate) == EntryKind::Missing && makeLink(candidate))
                return;
        }
        return;
    }
    case Action::Replace:
        break;
    }
    if (existing == EntryKind::Folder) {
        fail(QStringLiteral("A folder is in the way: %1").arg(destinationPath(dstPath)));
        return;
    }
    // Made under a free name first, then renamed over: the old entry stays if that fails.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp = QStringLiteral(".bc-link-%1.part").arg(attempt);
        if (parent.kindOf(temp) != EntryKind::Missing || !makeLink(temp))
            continue;
        // With replace, the rename puts the link over a file or link in one step; if it fails, the
        // temporary link is removed and the old entry stays.
        if (moveAt(parent, temp, parent, name, true))
            return;
        ::unlinkat(parent.fd(), nativeName(temp).constData(), 0);
        break;
    }
    fail(QStringLiteral("Cannot replace %1").arg(destinationPath(dstPath)));
}

void TreeMerge::restoreFolderTimes()
{
    for (const FolderTime &folder : std::as_const(m_folderTimes)) {
        const std::optional<Placed> placed = placedFolder(folder.relative);
        // Only folders that moved with one rename still carry the source's times; merged or newly
        // made folders are left as they are.
        if (!placed || !placed->relative || !placed->whole)
            continue;
        // descend opens each component without following links.
        const DirHandle dir = m_dstRoot->descend(*placed->relative);
        if (dir.isValid())
            ::futimens(dir.fd(), folder.times);
    }
}

TreeMerge::Action TreeMerge::decide(const QString &srcRel, const QString &dstRel)
{
    switch (m_mode) {
    case MergeMode::Overwrite:
        return Action::Replace;
    case MergeMode::Skip:
        return Action::Keep;
    case MergeMode::Rename:
        return Action::Rename;
    case MergeMode::Ask:
        break;
    }
    // With no earlier answer for all and no resolver, the conflict is skipped.
    ConflictChoice choice = ConflictChoice::Skip;
    if (m_forAll) {
        choice = *m_forAll;
    } else if (m_resolver) {
        const ConflictAnswer answer =
            m_resolver->askConflict(sourcePath(srcRel), destinationPath(dstRel));
        choice = answer.choice;
        // A Cancel for all is not remembered, since the Cancel ends the run anyway.
        if (answer.forAll && choice != ConflictChoice::Cancel)
            m_forAll = choice;
    }
    switch (choice) {
    case ConflictChoice::Overwrite:
        return Action::Replace;
    case ConflictChoice::Skip:
        return Action::Keep;
    case ConflictChoice::Rename:
        return Action::Rename;
    case ConflictChoice::Cancel:
        break;
    }
    // Cancel marks the whole result failed and cancelled; mergeFolder and placeLinks check
    // cancelled and stop.
    m_result.cancelled = true;
    m_result.ok = false;
    return Action::Stop;
}

void TreeMerge::fail(const QString &text)
{
    m_result.ok = false;
    // Only the first failure's text is kept; later failures only keep ok false.
    if (m_result.error.isEmpty())
        m_result.error = text;
}

} // namespace

MergeResult mergeTree(const QString &source, const QString &destination, MergeMode mode,
                      ConflictResolver *resolver)
{
    // The two folders themselves are the caller's choice, links on the way to them too.
    const DirHandle src = DirHandle::open(QFileInfo(source).canonicalFilePath());
    const DirHandle dst = DirHandle::open(QFileInfo(destination).canonicalFilePath());
    if (!src.isValid() || !dst.isValid()) {
        MergeResult result;
        result.ok = false;
        // The error names the source when it failed to open, the destination otherwise.
        result.error =
            QStringLiteral("Cannot open folder %1").arg(src.isValid() ? destination : source);
        return result;
    }
    // A new TreeMerge for each call, so an answer for all never carries over to another merge.
    return TreeMerge(mode, resolver, source, destination).run(src, dst);
}

} // namespace bc::pathsafety
