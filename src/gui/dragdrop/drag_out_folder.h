#pragma once

#include "core/browse/listing_types.h"

#include <QPoint>
#include <QString>
#include <QStringList>

namespace bc {

// A drag starts once the pointer has left the press point by this many pixels in either
// direction.
inline constexpr int kDragThreshold = 5;
bool crossesDragThreshold(QPoint pressPos, QPoint pos);

// A new, empty "Tmp$<n>" folder (n from 0 to 99999) in the working folder; never one that
// already exists. Empty when none can be made.
QString createDragFolder(const QString &workingFolder);

// The placeholders a drag offers before anything is extracted, and the paths it hands to
// the drop target.
struct DragPlaceholders
{
    QString folder;    // where the items are: the drag folder, or a folder below it
    QStringList paths; // one per dragged item, in order
};

// An archive seen in the file-system view arrives as one folder named after it (without
// its extension) holding its contents.
DragPlaceholders archivePlaceholder(const QString &dragFolder, const QString &archivePath);

// Entries of the open archive's folder `innerFolder`: empty files and folders named after
// them, below dragFolder/innerFolder, where the extraction (which keeps paths inside the
// archive) puts them. An entry name or an inner folder that would leave the drag folder
// ("..", ".", an absolute path, a control character) makes the whole drag refused.
bool entryPlaceholders(const QString &dragFolder, const QString &innerFolder,
                       const OwningList<ViewRow> &entries, DragPlaceholders *out);

// True when `name` is one plain path segment of a file or folder: not empty, not "." or
// "..", without a separator or a control character.
bool isPlainName(const QString &name);

} // namespace bc
