#pragma once

#include "core/browse/listing_types.h"

#include <QHash>

namespace bc {

// Every folder and file of the open archive, built from entry paths as the listing
// delivers them. Folders are found through a hash index on their full path; each
// folder keeps its children in arrival order so a folder's view costs only its size.
class ArchiveModel
{
public:
    ArchiveModel();

    // Clears the model and adds the root folder again (a listing starts).
    void startListing(const QDateTime &archiveDate = {});

    qint32 FindOrAddFolder(const QString &path, const QDateTime &date);
    void AddArchiveFile(qint32 folder, const QString &name, const QDateTime &date, qint64 size);

    const OwningList<TFolders> &FolderList() const { return m_folders; }
    const OwningList<TFiles> &FileList() const { return m_files; }
    const TFolders &folder(qint32 id) const { return *m_folders[size_t(id)]; }
    const std::vector<qint32> &subfolderIds(qint32 id) const
    {
        return m_children[size_t(id)].folders;
    }
    // Indexes into FileList().
    const std::vector<qint32> &fileIndexes(qint32 id) const { return m_children[size_t(id)].files; }

    qint32 fFolderID() const { return m_folderId; }
    qint32 fFileID() const { return m_fileId; }

    // Splits an archive path at its last separator.
    static QString directoryPart(const QString &path);
    static QString lastComponent(const QString &path);

private:
    struct Children
    {
        std::vector<qint32> folders;
        std::vector<qint32> files;
    };

    qint32 addFolder(qint32 parent, const QString &path, const QDateTime &date);

    OwningList<TFolders> m_folders;
    OwningList<TFiles> m_files;
    std::vector<Children> m_children;
    QHash<QString, qint32> m_byPath;
    qint32 m_folderId = 0;
    qint32 m_fileId = 0;
};

} // namespace bc
