#pragma once

#include "core/browse/listing_types.h"

#include <QStringList>

namespace bc {

// Files dropped on the window or the folder tree, as the add dialog takes them: names
// relative to the folder of the first one.
struct DroppedFiles
{
    QString baseFolder; // without a trailing separator ("/" for the root)
    OwningList<ViewRow> rows;
    // Paths left out: missing, in another folder than the first, or with a name that a
    // list file cannot hold (a control character would split it into two names).
    QStringList skipped;
};

DroppedFiles droppedFilesFromPaths(const QStringList &paths);

} // namespace bc
