#pragma once

#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/listing_types.h"

namespace bc {

// The rows of the one folder on screen, built from the file system or from the
// archive model.
class FolderView
{
public:
    // Lists a file-system folder, hidden entries included. Returns false when the
    // folder cannot be read; the view then holds only the ".." row (none at the root).
    bool fillFromFileSystem(const QString &path, FileTypeCache &types);
    // Lists a folder of the archive model; a path the archive does not hold is
    // created empty and shows only "..".
    void fillFromArchive(ArchiveModel &model, const QString &path, FileTypeCache &types);

    void clear() { m_rows.clear(); }
    void sort(ViewSortOrder order);

    const OwningList<ViewRow> &filesFlat() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    ViewRow *row(int i) const { return m_rows[size_t(i)].get(); }
    // First row whose id equals id, -1 when none.
    int rowOfId(qint32 id) const;
    // First row with this name, -1 when none.
    int rowOfName(const QString &name) const;

private:
    OwningList<ViewRow> m_rows;
};

// Row ids in file-system mode: the hash of the name, with "~" appended for folders.
qint32 fileSystemRowId(const QString &name, bool isFolder);

// Last-write time of a file in local time; invalid when it cannot be read.
QDateTime fileModifiedDate(const QString &path);

} // namespace bc
