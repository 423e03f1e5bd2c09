/*
 * Turns a selection of disk entries into the additions for an archive write, by update mode and by
 * what an existing archive already holds. Archive names and the archive's item paths both go
 * through normalizedEntryName, so lookups in ArchivedItems compare exactly. planAdditions turns
 * each selected row into a disk path and an archive name. planEntry then decides it and descends
 * into folders the archive already holds, so their files are chosen one by one. The index helpers
 * map the dialog's list positions to library options.
 */
#include "core/engine/sevenzip/workers/add_plan.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

namespace {

using sevenzip::AddEntry;

// A newer file below a folder the archive holds must not drag its older siblings along.
void planEntry(QList<AddEntry> *out, const QString &diskPath, const QString &name,
               const QDateTime &date, AddUpdateMode mode, const ArchivedItems &archived)
{
    const QFileInfo info(diskPath);
    // Add and replace takes the entry whole. A path that is neither on disk nor a symlink is taken
    // too, so the write reports it; a dangling symlink goes on to the checks below.
    if (mode == AddUpdateMode::AddAndReplace || (!info.exists() && !info.isSymLink())) {
        out->append({diskPath, name});
        return;
    }
    const bool addNew = mode == AddUpdateMode::AddAndUpdate;
    // A file, or a symlink even to a folder, is judged alone: by date when the archive holds that
    // name, otherwise only Add and update takes it.
    if (!info.isDir() || info.isSymLink()) {
        if (archived.contains(name) ? isNewerThanArchived(date, archived.modified(name)) : addNew)
            out->append({diskPath, name});
        return;
    }
    // A folder with nothing stored at or below its name is new to the archive, so it goes in whole
    // or not at all.
    if (!archived.holdsAnythingAt(name)) {
        if (addNew)
            out->append({diskPath, name});
        return;
    }
    // Hidden and system entries are included and sorted by name, so the plan's order does not
    // depend on the filesystem.
    const QFileInfoList children = QDir(diskPath).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &child : children)
        planEntry(out, child.filePath(), name + QLatin1Char('/') + child.fileName(),
                  child.lastModified(), mode, archived);
}

} // namespace

std::optional<int> levelForCompressionIndex(int index)
{
    // Index 0 gives 1 rather than 0, so it still compresses; indexes 4 and 5 both give 9, the top
    // of the scale.
    static constexpr int kLevels[] = {1, 3, 5, 7, 9, 9};
    if (index < 0 || index >= int(std::size(kLevels)))
        return std::nullopt;
    return kLevels[index];
}

sevenzip::EncryptionMethod encryptionMethodForIndex(int index)
{
    using sevenzip::EncryptionMethod;
    switch (index) {
    case 0:
        return EncryptionMethod::ZipCrypto;
    case 1:
        return EncryptionMethod::Aes256;
    case 2:
        return EncryptionMethod::Aes192;
    case 3:
        return EncryptionMethod::Aes128;
    default:
        return EncryptionMethod::None;
    }
}

QString normalizedEntryName(const QString &name)
{
    QString result = name;
    // For example "\\a//b/" becomes "a/b". A name made only of separators becomes empty, and
    // callers skip it.
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = result.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QString archiveEntryName(const QString &innerFolder, const QString &name)
{
    const QString inner = normalizedEntryName(innerFolder);
    const QString entry = normalizedEntryName(name);
    return inner.isEmpty() ? entry : inner + QLatin1Char('/') + entry;
}

QString diskEntryPath(const QString &folder, const QString &name)
{
    QString base = folder;
    // "dir//" becomes "dir", and a lone "/" is kept and then cleared, so the root gives "/name"
    // rather than "//name".
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    if (base == QLatin1String("/"))
        base.clear();
    return base + QLatin1Char('/') + normalizedEntryName(name);
}

bool isNewerThanArchived(const QDateTime &date, const QDateTime &archived)
{
    if (!date.isValid())
        return false;
    if (!archived.isValid())
        return true;
    // Whole seconds are compared, so 10:00:00.900 on disk is not newer than 10:00:00.000 archived.
    return date.toSecsSinceEpoch() > archived.toSecsSinceEpoch();
}

ArchivedItems::ArchivedItems(const QList<sevenzip::ItemInfo> &items)
{
    for (const sevenzip::ItemInfo &item : items) {
        const QString name = normalizedEntryName(item.path);
        if (name.isEmpty())
            continue;
        m_modified.insert(name, item.has(sevenzip::ItemInfo::KnownModified) ? item.modified
                                                                            : QDateTime());
        // Each prefix before a slash is recorded as a parent: "a/b/c" adds "a" and "a/b". This
        // lets holdsAnythingAt find folders that exist only through the names below them.
        for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash > 0;
             slash = name.indexOf(QLatin1Char('/'), slash + 1))
            m_parents.insert(name.left(slash));
    }
}

QStringList missingInnerFolders(const QString &innerFolder, const ArchivedItems &archived)
{
    QStringList missing;
    const QStringList parts =
        normalizedEntryName(innerFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        // Builds the path one component at a time: "a/b" tests "a" and then "a/b".
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (!archived.contains(path))
            missing << path;
    }
    return missing;
}

QList<sevenzip::AddEntry> planAdditions(const OwningList<ViewRow> &selection, const QString &folder,
                                        const QString &innerFolder, AddUpdateMode mode,
                                        const ArchivedItems &archived)
{
    if (mode == AddUpdateMode::Sync)
        mode = AddUpdateMode::Update;
    QList<AddEntry> additions;
    for (const auto &entry : selection) {
        // Null rows and names that normalize to nothing, such as "/", are dropped.
        if (!entry || normalizedEntryName(entry->name).isEmpty())
            continue;
        const QString diskPath = diskEntryPath(folder, entry->name);
        // The row's own date wins, and the disk's modification time is used only when the row has
        // none.
        const QDateTime date =
            entry->date.isValid() ? entry->date : QFileInfo(diskPath).lastModified();
        planEntry(&additions, diskPath, archiveEntryName(innerFolder, entry->name), date, mode,
                  archived);
    }
    return additions;
}

} // namespace bc
