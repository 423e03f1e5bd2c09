/*
 * Builds the rows of the one folder on screen, either by reading a directory with readdir and
 * fstatat or by walking a folder of the archive model, and looks rows up by id or name. Each row
 * gets its file type from a FileTypeCache, and folders share the cache's folder type. Sorting is
 * handed to sortRows. Each fill clears the previous rows first.
 */
#include "core/browse/folder_view.h"

#include "core/browse/lookup3.h"
#include "core/browse/sort_order.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace bc {

namespace {

QDateTime localTime(const struct stat &st)
{
    // Whole seconds are combined with nanoseconds truncated to milliseconds. For example, 5 s and
    // 999999999 ns give 5999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1000000);
}

class DirHandle
{
public:
    explicit DirHandle(const QString &path) : m_dir(opendir(QFile::encodeName(path).constData())) {}
    ~DirHandle()
    {
        if (m_dir)
            closedir(m_dir);
    }
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;
    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

} // namespace

qint32 fileSystemRowId(const QString &name, bool isFolder)
{
    // The tilde gives a folder and a file of the same name different hash inputs.
    return hashUtf16(isFolder ? name + u'~' : name);
}

QDateTime fileModifiedDate(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return localTime(st);
}

bool FolderView::fillFromFileSystem(const QString &path, FileTypeCache &types)
{
    m_rows.clear();
    // The root has no parent to go up to, so it gets no ".." row.
    const bool isRoot =
        QFileInfo(path).canonicalFilePath() == QLatin1String("/") || path == QLatin1String("/");
    DirHandle dir(path);
    if (!dir.get()) {
        // A folder that vanished or cannot be read still leaves a way up.
        if (!isRoot) {
            auto up = std::make_unique<ViewRow>();
            up->name = kParentRowName;
            up->isFolder = true;
            up->fileType = types.folderType();
            up->size = -1;
            up->id = fileSystemRowId(up->name, true);
            m_rows.push_back(std::move(up));
        }
        return false;
    }
    const int fd = dirfd(dir.get());
    while (dirent *e = readdir(dir.get())) {
        const char *raw = e->d_name;
        // Outside the root, ".." is listed like any other folder entry.
        if (qstrcmp(raw, ".") == 0 || (isRoot && qstrcmp(raw, "..") == 0))
            continue;
        struct stat st
        {};
        // A dangling link still shows as an entry; it just has no target to describe.
        if (fstatat(fd, raw, &st, 0) != 0 && fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        auto row = std::make_unique<ViewRow>();
        row->name = QFile::decodeName(raw);
        // A link is described by its target, so a link to a folder is a folder. A dangling link is
        // described by the link itself and shows as a file.
        row->isFolder = S_ISDIR(st.st_mode);
        if (row->isFolder) {
            row->fileType = types.folderType();
            row->size = -1;
        } else {
            row->fileType = types.getFileType(row->name);
            row->size = qint64(st.st_size);
        }
        row->date = localTime(st);
        row->id = fileSystemRowId(row->name, row->isFolder);
        m_rows.push_back(std::move(row));
    }
    return true;
}

void FolderView::fillFromArchive(ArchiveModel &model, const QString &path, FileTypeCache &types)
{
    m_rows.clear();
    const qint32 f = model.FindOrAddFolder(path, {});
    auto up = std::make_unique<ViewRow>();
    // Id 0 marks the ".." row in archive mode.
    up->id = 0;
    up->isFolder = true;
    up->name = kParentRowName;
    up->fileType = types.folderType();
    up->date = model.folder(f).modified;
    m_rows.push_back(std::move(up));

    const auto &subfolders = model.subfolderIds(f);
    const auto &files = model.fileIndexes(f);
    // Room is reserved for "..", the subfolders and the files, which is the order rows stay in
    // until sort is called.
    m_rows.reserve(1 + subfolders.size() + files.size());
    for (qint32 id : subfolders) {
        const ArchiveFolder &sub = model.folder(id);
        auto row = std::make_unique<ViewRow>();
        row->id = sub.id;
        row->isFolder = true;
        row->name = sub.name;
        row->date = sub.modified;
        row->fileType = types.folderType();
        row->size = -1;
        m_rows.push_back(std::move(row));
    }
    const ArchiveFiles &stored = model.fileList();
    for (qint32 index : files) {
        const ArchiveFiles::Record &file = stored.at(index);
        auto row = std::make_unique<ViewRow>();
        row->id = file.id;
        row->name = stored.name(index);
        row->size = file.size;
        row->date = ArchiveFiles::dateOf(file.time);
        // Files get their type by name through the cache, so many entries with one extension share
        // a single cache entry.
        row->fileType = types.getFileType(row->name);
        m_rows.push_back(std::move(row));
    }
}

void FolderView::sort(ViewSortOrder order)
{
    sortRows(m_rows, order);
}

int FolderView::rowOfId(qint32 id) const
{
    // This is a linear scan over the current order, which sort changes.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->id == id)
            return int(i);
    return -1;
}

int FolderView::rowOfName(const QString &name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->name == name)
            return int(i);
    return -1;
}

} // namespace bc
