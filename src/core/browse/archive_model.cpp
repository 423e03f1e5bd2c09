#include "core/browse/archive_model.h"

#include "core/browse/lookup3.h"

namespace bc {

ArchiveModel::ArchiveModel()
{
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
    auto root = std::make_unique<TFolders>();
    root->id = 0;
    root->parent = -1;
    root->bob = hashUtf16(QString());
    root->modified = archiveDate;
    m_folders.push_back(std::move(root));
    m_children.emplace_back();
}

QString ArchiveModel::directoryPart(const QString &path)
{
    const qsizetype p = path.lastIndexOf(kArchiveSeparator);
    return p < 0 ? QString() : path.left(p);
}

QString ArchiveModel::lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(kArchiveSeparator) + 1);
}

qint32 ArchiveModel::addFolder(qint32 parent, const QString &path, const QDateTime &date)
{
    auto f = std::make_unique<TFolders>();
    f->id = ++m_folderId;
    f->parent = parent;
    f->fullpath = path;
    f->bob = hashUtf16(path);
    f->Name = lastComponent(path);
    f->modified = date;
    m_folders.push_back(std::move(f));
    m_children.emplace_back();
    m_children[size_t(parent)].folders.push_back(m_folderId);
    m_byPath.insert(path, m_folderId);
    return m_folderId;
}

qint32 ArchiveModel::FindOrAddFolder(const QString &path, const QDateTime &date)
{
    if (path.isEmpty())
        return 0;
    if (auto it = m_byPath.constFind(path); it != m_byPath.cend()) {
        TFolders &f = *m_folders[size_t(*it)];
        if (date.isValid() && !f.modified.isValid())
            f.modified = date;
        return f.id;
    }
    // Walk up to the nearest known ancestor without recursion (paths may be very deep),
    // then create the missing folders top-down so parents get the smaller ids.
    std::vector<QString> missing{path};
    qint32 parent = 0;
    for (QString dir = directoryPart(path); !dir.isEmpty(); dir = directoryPart(dir)) {
        if (auto it = m_byPath.constFind(dir); it != m_byPath.cend()) {
            parent = *it;
            break;
        }
        missing.push_back(dir);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        parent = addFolder(parent, *it, *it == path ? date : QDateTime());
    return parent;
}

void ArchiveModel::AddArchiveFile(qint32 folder, const QString &name, const QDateTime &date,
                                  qint64 size)
{
    if (folder < 0 || size_t(folder) >= m_folders.size())
        folder = 0;
    auto f = std::make_unique<TFiles>();
    f->id = ++m_fileId;
    f->folder = folder;
    f->Name = name;
    f->size = size;
    f->date = date;
    m_children[size_t(folder)].files.push_back(qint32(m_files.size()));
    m_files.push_back(std::move(f));
}

} // namespace bc
