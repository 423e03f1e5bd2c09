/*
 * Turns an UpdatePlan into the ordered OutItem list that UpdateCallback serves. Added files are
 * gathered first, with folders expanded recursively; when two additions share a path, the later
 * one replaces the earlier in place. Each old entry is then dropped if it was removed, given a new
 * path if it lies under a rename source, and skipped if an added item takes its name. Kept items
 * come first and added ones last. Two kept items ending on one path fail the whole plan, and every
 * failure returns with the list empty.
 */
#include "core/engine/sevenzip/update_plan.h"

#include "core/engine/pathsafety/path_safety.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace bc::sevenzip {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::UpdatePlan", text);
}

// Strips all outer slashes, so "/a/b//" becomes "a/b".
QString trimSlashes(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

OutItem newItem(const QFileInfo &info, const QString &archivePath)
{
    OutItem item;
    item.kind = OutItem::Kind::New;
    item.path = archivePath;
    item.diskPath = info.absoluteFilePath();
    item.isDir = info.isDir();
    // Folders get size 0, whatever the file system reports for them.
    item.size = item.isDir ? 0 : static_cast<std::uint64_t>(info.size());
    // Stored in UTC, so the archive's time does not depend on the local time zone.
    item.modified = info.lastModified().toUTC();
    item.posixMode =
        static_cast<std::uint32_t>((info.permissions() & QFileDevice::ReadOwner ? 0400 : 0) |
                                   (info.permissions() & QFileDevice::WriteOwner ? 0200 : 0) |
                                   (info.permissions() & QFileDevice::ExeOwner ? 0100 : 0) |
                                   (info.permissions() & QFileDevice::ReadGroup ? 040 : 0) |
                                   (info.permissions() & QFileDevice::WriteGroup ? 020 : 0) |
                                   (info.permissions() & QFileDevice::ExeGroup ? 010 : 0) |
                                   (info.permissions() & QFileDevice::ReadOther ? 04 : 0) |
                                   (info.permissions() & QFileDevice::WriteOther ? 02 : 0) |
                                   (info.permissions() & QFileDevice::ExeOther ? 01 : 0));
    // The type bits 0040000 (folder) or 0100000 (file) are added, so a rw-r--r-- file gets
    // 0100644.
    item.posixMode |= item.isDir ? 0040000 : 0100000;
    return item;
}

} // namespace

bool archivePathIsUnder(const QString &path, const QString &prefix)
{
    // An empty prefix matches nothing, so an entry of "" or "/" in the remove list removes
    // nothing.
    if (prefix.isEmpty())
        return false;
    // "a" and "a/x" are under "a", while "ab" is not, because a slash must follow the prefix.
    return path == prefix || (path.size() > prefix.size() && path.startsWith(prefix) &&
                              path.at(prefix.size()) == QLatin1Char('/'));
}

Status buildOutItems(const QList<ItemInfo> &existing, const UpdatePlan &plan,
                     std::vector<OutItem> *items)
{
    items->clear();

    // New items first, so that old ones of the same name can give way.
    std::vector<OutItem> added;
    QHash<QString, std::size_t> addedByPath;
    // A repeated path overwrites the earlier item but keeps its place in the order.
    auto put = [&](OutItem item) {
        const auto it = addedByPath.constFind(item.path);
        if (it != addedByPath.constEnd()) {
            added[*it] = std::move(item);
        } else {
            addedByPath.insert(item.path, added.size());
            added.push_back(std::move(item));
        }
    };
    for (const AddEntry &entry : plan.add) {
        const std::optional<QString> name = pathsafety::safeRelativePath(entry.archiveName);
        // A name is refused if it is unsafe or if safeRelativePath changes it beyond trimming
        // outer slashes.
        if (!name || *name != trimSlashes(entry.archiveName))
            return Status::failure(
                Error::InvalidArgument,
                tr("The name %1 cannot be stored in an archive.").arg(entry.archiveName));
        const QFileInfo info(entry.diskPath);
        if (!info.exists())
            return Status::failure(Error::Io, tr("%1 does not exist.").arg(entry.diskPath));
        put(newItem(info, *name));
        if (!info.isDir())
            continue;
        const QString base = info.absoluteFilePath();
        // Hidden and system entries are included, and the walk descends into subfolders.
        QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo child = it.fileInfo();
            if (!child.exists())
                continue; // a dangling link has nothing to store
            // Cuts off the base and its separator: base "/home/u/docs" and child
            // "/home/u/docs/a/b.txt" give "a/b.txt", stored under the entry's archive name.
            const QString relative = child.absoluteFilePath().mid(base.size() + 1);
            put(newItem(child, *name + QLatin1Char('/') + relative));
        }
    }

    // All renames are checked before any is applied; an empty source or an unsafe target fails the
    // plan.
    for (const auto &[from, to] : plan.rename) {
        const std::optional<QString> target = pathsafety::safeRelativePath(to);
        if (trimSlashes(from).isEmpty() || !target || *target != trimSlashes(to))
            return Status::failure(Error::InvalidArgument,
                                   tr("Cannot rename %1 to %2.").arg(from, to));
    }

    for (const ItemInfo &old : existing) {
        bool removed = false;
        // Removal is checked before renaming, so a removed entry is never renamed.
        for (const QString &r : plan.remove) {
            if (archivePathIsUnder(old.path, trimSlashes(r))) {
                removed = true;
                break;
            }
        }
        if (removed)
            continue;
        OutItem item;
        item.kind = OutItem::Kind::Keep;
        item.oldIndex = old.index;
        item.path = old.path;
        item.isDir = old.isDir;
        for (const auto &[from, to] : plan.rename) {
            const QString f = trimSlashes(from);
            if (archivePathIsUnder(old.path, f)) {
                item.kind = OutItem::Kind::KeepRenamed;
                // The first matching rename wins: with "a" renamed to "b/c", the entry "a/x.txt"
                // becomes "b/c/x.txt".
                item.path = trimSlashes(to) + old.path.mid(f.size());
                break;
            }
        }
        // An added item of the same name replaces the old one.
        if (addedByPath.contains(item.path))
            continue;
        items->push_back(std::move(item));
    }
    // A rename onto a name that stays in the archive would leave two entries
    // of one name.
    QSet<QString> seen;
    // Only kept items can collide here, because additions were deduplicated by put and already
    // displaced any kept item with the same name.
    for (const OutItem &item : std::as_const(*items)) {
        if (seen.contains(item.path)) {
            items->clear();
            return Status::failure(
                Error::InvalidArgument,
                tr("The archive already holds an entry named %1.").arg(item.path));
        }
        seen.insert(item.path);
    }
    // Added items follow all kept ones.
    for (OutItem &item : added)
        items->push_back(std::move(item));
    return Status::success();
}

} // namespace bc::sevenzip
