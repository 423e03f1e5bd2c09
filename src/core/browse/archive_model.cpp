/*
 * Builds and edits an in-memory tree of an archive's folders and files. Folders sit in m_folders
 * at their id, and m_children, kept the same length, holds each folder's subfolder ids, file
 * indexes and whether the listing reported the folder itself. m_byPath maps every folder's full
 * path except the root's to its id. Listing goes startListing, then FindOrAddFolder or
 * addFolderEntry and addArchiveFile per entry. removeEntries marks what goes, then compact
 * rebuilds all three structures with folders numbered again.
 */
#include "core/browse/archive_model.h"

#include "core/browse/entry_names.h"
#include "core/browse/lookup3.h"

namespace bc {

ArchiveModel::ArchiveModel()
{
    // The root folder 0 and its Children slot must exist before anything is added, as every folder
    // id is also its index into m_folders and m_children.
    startListing();
}

void ArchiveModel::startListing(const QDateTime &archiveDate)
{
    m_folders.clear();
    m_files.clear();
    m_children.clear();
    m_byPath.clear();
    m_folderId = 0;
    m_fileId = 0;
    auto root = std::make_unique<ArchiveFolder>();
    root->id = 0;
    root->parent = -1;
    // The root's path is empty; findFolder and FindOrAddFolder answer 0 for "" without the hash,
    // so the root never enters m_byPath.
    root->pathHash = hashUtf16(QString());
    root->modified = archiveDate;
    m_folders.push_back(std::move(root));
    // Keeps m_children one slot per folder, matching m_folders.
    m_children.emplace_back();
}

QString ArchiveModel::directoryPart(const QString &path)
{
    const qsizetype p = path.lastIndexOf(kArchiveSeparator);
    // "docs/a.txt" gives "docs"; "a.txt" gives "", the root.
    return p < 0 ? QString() : path.left(p);
}

QString ArchiveModel::lastComponent(const QString &path)
{
    return lastComponent(QStringView(path)).toString();
}

QStringView ArchiveModel::lastComponent(QStringView path)
{
    // With no separator lastIndexOf gives -1, so slicing from 0 returns the whole path;
    // "docs/a.txt" gives "a.txt".
    return path.sliced(path.lastIndexOf(kArchiveSeparator) + 1);
}

QString ArchiveModel::childPath(const QString &folderPath, const QString &name)
{
    // A child of the root gets the bare name, with no leading separator.
    return folderPath.isEmpty() ? name : folderPath + kArchiveSeparator + name;
}

void ArchiveModel::setArchiveDate(const QDateTime &date)
{
    // The root is never dropped and stays first, so index 0 is always it.
    m_folders[0]->modified = date;
}

qint32 ArchiveModel::findFolder(const QString &path) const
{
    // Unlike FindOrAddFolder this never creates: a delete must not leave folders behind.
    return path.isEmpty() ? 0 : m_byPath.value(path, -1);
}

qint32 ArchiveModel::addFolder(qint32 parent, const QString &path, const QDateTime &date)
{
    auto f = std::make_unique<ArchiveFolder>();
    // m_folderId is always the last folder's index, so the pre-incremented id equals the slot
    // push_back fills. The caller must pass an existing parent and a path not yet in m_byPath.
    f->id = ++m_folderId;
    f->parent = parent;
    f->fullPath = path;
    f->pathHash = hashUtf16(path);
    f->name = lastComponent(path);
    f->modified = date;
    m_folders.push_back(std::move(f));
    m_children.emplace_back();
    m_children.back().ownEntry = date.isValid();
    m_children[size_t(parent)].folders.push_back(m_folderId);
    m_byPath.insert(path, m_folderId);
    return m_folderId;
}

qint32 ArchiveModel::FindOrAddFolder(const QString &path, const QDateTime &date)
{
    if (path.isEmpty())
        return 0;
    // The first valid date a folder gets is kept; later ones only mark the entry as its own.
    if (auto it = m_byPath.constFind(path); it != m_byPath.cend()) {
        ArchiveFolder &f = *m_folders[size_t(*it)];
        if (date.isValid()) {
            m_children[size_t(f.id)].ownEntry = true;
            if (!f.modified.isValid())
                f.modified = date;
        }
        return f.id;
    }
    // Walk up to the nearest known ancestor without recursion (paths may be very deep),
    // then create the missing folders top-down so parents get the smaller ids.
    std::vector<QString> missing{path};
    qint32 parent = 0;
    // "a/b/c" with only "a" known gives missing = {"a/b/c", "a/b"} and parent = a's id; with no
    // ancestor known, parent stays 0, the root.
    for (QString dir = directoryPart(path); !dir.isEmpty(); dir = directoryPart(dir)) {
        if (auto it = m_byPath.constFind(dir); it != m_byPath.cend()) {
            parent = *it;
            break;
        }
        missing.push_back(dir);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        parent = addFolder(parent, *it, *it == path ? date : QDateTime());
    // The last folder created is the one at `path`.
    return parent;
}

qint32 ArchiveModel::addFolderEntry(const QString &path, const QDateTime &date)
{
    const qint32 id = FindOrAddFolder(path, date);
    // Marks the entry even without a valid date, which FindOrAddFolder alone does not; the root
    // (0) is never marked.
    if (id > 0)
        m_children[size_t(id)].ownEntry = true;
    return id;
}

void ArchiveModel::addArchiveFile(qint32 folder, QStringView name, const QDateTime &date,
                                  qint64 size)
{
    // An unknown folder id files the entry under the root rather than indexing past the vectors.
    if (folder < 0 || size_t(folder) >= m_folders.size())
        folder = 0;
    // m_fileId counts every file added; the value m_files.add returns becomes the folder's file
    // index.
    m_children[size_t(folder)].files.push_back(m_files.add(++m_fileId, folder, name, size, date));
}

void ArchiveModel::removeEntries(const QStringList &filePaths, const QStringList &folderPaths)
{
    // Both vectors are indexed like the model: folders by id, files by file index.
    std::vector<bool> dropFolder(m_folders.size(), false);
    std::vector<bool> dropFile(size_t(m_files.size()), false);
    std::vector<qint32> emptied; // folders that lost something and may now be empty
    bool anything = false;

    for (const QString &path : folderPaths) {
        const qint32 id = findFolder(path);
        // Skips the root (0), unknown paths (-1) and a folder already marked through an earlier
        // path.
        if (id <= 0 || dropFolder[size_t(id)])
            continue;
        // Walk the tree, not a path prefix: deleting "doc" must leave "docs" alone.
        std::vector<qint32> pending{id};
        while (!pending.empty()) {
            const qint32 f = pending.back();
            pending.pop_back();
            dropFolder[size_t(f)] = true;
            for (qint32 index : m_children[size_t(f)].files)
                dropFile[size_t(index)] = true;
            for (qint32 sub : m_children[size_t(f)].folders)
                pending.push_back(sub);
        }
        // The folder itself is gone, so only its parent may have been left empty.
        emptied.push_back(m_folders[size_t(id)]->parent);
        anything = true;
    }
    for (const QString &path : filePaths) {
        // A top-level path has an empty directory part, which findFolder maps to the root.
        const qint32 folder = findFolder(directoryPart(path));
        if (folder < 0)
            continue;
        const QString name = lastComponent(path);
        for (qint32 index : m_children[size_t(folder)].files) {
            // Marks every file of that name, so a path the archive holds twice goes entirely.
            if (!dropFile[size_t(index)] && m_files.nameIs(index, name)) {
                dropFile[size_t(index)] = true;
                anything = true;
            }
        }
        emptied.push_back(folder);
    }
    // Nothing matched: the model stays exactly as it was.
    if (!anything)
        return;

    // A folder without an entry of its own exists in a listing only through what lies
    // below it; once that is gone, so is the folder (and maybe its parent in turn).
    for (qint32 f : emptied) {
        // Removing "a/b/x.txt" where "a" and "a/b" have no entries and nothing else: "a/b" is now
        // empty and goes, then "a", whose only subfolder went; the walk stops at the root, a
        // folder with its own entry, or one already dropped.
        while (f > 0 && !dropFolder[size_t(f)] && !m_children[size_t(f)].ownEntry &&
               isLeftEmpty(f, dropFolder, dropFile)) {
            dropFolder[size_t(f)] = true;
            f = m_folders[size_t(f)]->parent;
        }
    }
    compact(dropFolder, dropFile);
}

// A folder is left empty when each of its files and subfolders is marked; one with no children at
// all counts as empty too.
bool ArchiveModel::isLeftEmpty(qint32 folder, const std::vector<bool> &dropFolder,
                               const std::vector<bool> &dropFile) const
{
    const Children &c = m_children[size_t(folder)];
    for (qint32 index : c.files)
        if (!dropFile[size_t(index)])
            return false;
    for (qint32 sub : c.folders)
        if (!dropFolder[size_t(sub)])
            return false;
    return true;
}

void ArchiveModel::compact(const std::vector<bool> &dropFolder, const std::vector<bool> &dropFile)
{
    // Maps an old id to the new position, -1 for a dropped folder; the root keeps 0.
    std::vector<qint32> newId(m_folders.size(), -1);
    OwningList<ArchiveFolder> folders;
    std::vector<bool> ownEntry;
    for (size_t i = 0; i < m_folders.size(); ++i) {
        if (dropFolder[i])
            continue;
        newId[i] = qint32(folders.size());
        // Saved apart because m_children is thrown away and rebuilt below.
        ownEntry.push_back(m_children[i].ownEntry);
        folders.push_back(std::move(m_folders[i]));
    }
    // A kept folder's parent is kept too: dropping a folder drops everything below it.
    for (auto &f : folders) {
        // f->id still holds the old id here and indexes newId before it is overwritten; the root's
        // parent stays -1.
        f->id = newId[size_t(f->id)];
        if (f->parent >= 0)
            f->parent = newId[size_t(f->parent)];
    }
    std::vector<bool> keepFile(dropFile.size());
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (dropFile[size_t(i)])
            continue;
        keepFile[size_t(i)] = true;
        ArchiveFiles::Record &file = m_files.at(i);
        // A kept file's folder is kept: dropping a folder marks all its files, and the cascade
        // drops only folders whose files are all marked.
        file.folder = newId[size_t(file.folder)];
        Q_ASSERT(file.folder >= 0);
    }
    // Also frees the names of the files dropped or renamed before.
    m_files.keepOnly(keepFile);

    // Rebuilt in id and arrival order, which is the order the children had before.
    m_folders = std::move(folders);
    m_children.assign(m_folders.size(), Children{});
    m_byPath.clear();
    for (size_t i = 0; i < m_folders.size(); ++i) {
        m_children[i].ownEntry = ownEntry[i];
        if (i == 0)
            continue;
        // Parents were kept before their children, so each parent's slot is already there.
        m_children[size_t(m_folders[i]->parent)].folders.push_back(qint32(i));
        // Ids changed, so the path index is built anew; the root is skipped as "" is answered
        // without it.
        m_byPath.insert(m_folders[i]->fullPath, qint32(i));
    }
    for (qsizetype i = 0; i < m_files.size(); ++i)
        m_children[size_t(m_files.at(i).folder)].files.push_back(qint32(i));
    // Restores the rule that m_folderId is the last index, which addFolder relies on.
    m_folderId = qint32(m_folders.size()) - 1;
}

bool ArchiveModel::holdsName(const QString &folderPath, const QString &name) const
{
    const qint32 folder = findFolder(folderPath);
    // An unknown folder holds nothing.
    if (folder < 0)
        return false;
    const Children &c = m_children[size_t(folder)];
    for (qint32 index : c.files)
        if (m_files.nameIs(index, name))
            return true;
    for (qint32 sub : c.folders)
        if (m_folders[size_t(sub)]->name == name)
            return true;
    return false;
}

ArchiveModel::RenameResult ArchiveModel::renameFile(const QString &path, const QString &newName)
{
    // Name first, then existence, then the same name (a success that changes nothing), then a
    // clash; without the same-name step holdsName would find the file itself and report NameTaken.
    if (!isValidNewEntryName(newName))
        return RenameResult::InvalidName;
    const QString folderPath = directoryPart(path);
    const qint32 folder = findFolder(folderPath);
    if (folder < 0)
        return RenameResult::NotFound;
    const QString oldName = lastComponent(path);
    std::vector<qint32> matches;
    // Every match is collected so duplicate entries of one path are renamed together.
    for (qint32 index : m_children[size_t(folder)].files)
        if (m_files.nameIs(index, oldName))
            matches.push_back(index);
    if (matches.empty())
        return RenameResult::NotFound;
    if (newName == oldName)
        return RenameResult::Renamed;
    if (holdsName(folderPath, newName))
        return RenameResult::NameTaken;
    m_files.rename(matches, newName);
    return RenameResult::Renamed;
}

} // namespace bc
