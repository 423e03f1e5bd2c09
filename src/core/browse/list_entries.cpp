#include "core/browse/list_entries.h"

#include "core/browse/archive_model.h"
#include "core/util/path_utils.h"

namespace bc {

void addListEntry(ArchiveModel &model, const console::ListEntry &entry)
{
    if (entry.isFolder) {
        model.addFolderEntry(excludeTrailingBackslashes(entry.path.trimmed()), entry.date);
        return;
    }
    const qint32 folder =
        model.FindOrAddFolder(ArchiveModel::directoryPart(entry.path).trimmed(), {});
    // A view of the name: the model copies it into its own store.
    model.addArchiveFile(folder, ArchiveModel::lastComponent(QStringView(entry.path)), entry.date,
                         entry.size);
}

} // namespace bc
