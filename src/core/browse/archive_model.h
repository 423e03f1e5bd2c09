#pragma once

#include "core/browse/archive_files.h"
#include "core/browse/listing_types.h"

#include <QHash>
#include <QStringList>

namespace bc {

// Every folder and file of the open archive, built from entry paths as the listing
// delivers them. Folders are found through a hash index on their full path; each
// folder keeps its children in arrival order so a folder's view costs only its size.
// Files, by far the most, are kept compact (see ArchiveFiles); folders, a few thousand
// even in a large archive, keep their paths and names as strings.
class ArchiveModel
{
public:
    ArchiveModel();

    // Clears the model and adds the root folder again (a listing starts).
    void startListing(const QDateTime &archiveDate = {});

    // A valid date comes only from the folder's own entry, so it also marks the folder as
    // one the archive holds (see addFolderEntry).
    qint32 FindOrAddFolder(const QString &path, const QDateTime &date);
    // The listing reported the folder itself (with or without a date): the archive holds an
    // entry for it, so the folder stays when the last file below it is deleted.
    qint32 addFolderEntry(const QString &path, const QDateTime &date);
    void addArchiveFile(qint32 folder, QStringView name, const QDateTime &date, qint64 size);
    void addArchiveFile(qint32 folder, const QString &name, const QDateTime &date, qint64 size)
    {
        addArchiveFile(folder, QStringView(name), date, size);
    }

    // Follows a delete of the archive, so the model equals a fresh listing of the changed
    // archive: every file at one of `filePaths` goes (each of them when the archive holds
    // the path twice), and every folder at one of `folderPaths` goes with its own entry and
    // all it holds. A folder the archive held no entry for (known only from paths below it)
    // goes too once nothing is left in it; one with an entry of its own stays, empty.
    // Paths are the model's ("docs/a.txt"); those the model does not hold are ignored.
    // Remaining files keep their ids; the remaining folders are numbered again in their
    // order, as a fresh listing would number them, so a folder's index stays its id.
    void removeEntries(const QStringList &filePaths, const QStringList &folderPaths);

    enum class RenameResult
    {
        Renamed,
        NotFound,    // no file at that path
        InvalidName, // not a name a user may give (see isValidNewEntryName)
        NameTaken,   // another file or a folder of the same folder already has the name
    };
    // Follows a rename of a file: the file at `path` (each of them when the archive holds
    // the path twice) takes `newName` in its own folder and keeps its id and place. A name
    // that is taken is refused and nothing changes, as two entries of one path could not
    // both be extracted; the window checks holdsName() before it renames the archive.
    RenameResult renameFile(const QString &path, const QString &newName);

    // True when the folder at `folderPath` holds a file or a subfolder named `name`
    // (compared exactly: archives tell "Docs" from "docs").
    bool holdsName(const QString &folderPath, const QString &name) const;

    // The root folder's date: the archive file's own, which a change of the archive moves.
    void setArchiveDate(const QDateTime &date);

    const OwningList<ArchiveFolder> &folderList() const { return m_folders; }
    const ArchiveFiles &fileList() const { return m_files; }
    const ArchiveFolder &folder(qint32 id) const { return *m_folders[size_t(id)]; }
    const std::vector<qint32> &subfolderIds(qint32 id) const
    {
        return m_children[size_t(id)].folders;
    }
    // Indexes into fileList().
    const std::vector<qint32> &fileIndexes(qint32 id) const { return m_children[size_t(id)].files; }

    qint32 folderId() const { return m_folderId; }
    qint32 fileId() const { return m_fileId; }

    // Splits an archive path at its last separator.
    static QString directoryPart(const QString &path);
    static QString lastComponent(const QString &path);
    static QStringView lastComponent(QStringView path);
    // The path of `name` in the folder at `folderPath` ("" is the root).
    static QString childPath(const QString &folderPath, const QString &name);

private:
    struct Children
    {
        std::vector<qint32> folders;
        std::vector<qint32> files;
        bool ownEntry = false; // the listing reported the folder itself
    };

    qint32 addFolder(qint32 parent, const QString &path, const QDateTime &date);
    // The id of an existing folder, -1 when the model has none at that path.
    qint32 findFolder(const QString &path) const;
    bool isLeftEmpty(qint32 folder, const std::vector<bool> &dropFolder,
                     const std::vector<bool> &dropFile) const;
    void compact(const std::vector<bool> &dropFolder, const std::vector<bool> &dropFile);

    OwningList<ArchiveFolder> m_folders;
    ArchiveFiles m_files;
    std::vector<Children> m_children;
    QHash<QString, qint32> m_byPath;
    qint32 m_folderId = 0;
    qint32 m_fileId = 0;
};

} // namespace bc
