/*
 * Decides three things about a library or console extraction from the archive's name and the
 * window's state: which engine runs it, whether only the selection is taken, and which
 * progress-dialog case is shown.
 */
#include "core/archive/extract/extract_kinds.h"

#include "core/util/path_utils.h"

namespace bc {

bool ExtractedByConsole(const QString &archiveName)
{
    return HasExtension(archiveName, QStringLiteral(".arc")) ||
           HasExtension(archiveName, QStringLiteral(".xz"));
}

TExtractTypeJedi LibraryExtractType(const QString &archiveName, bool archiveShown,
                                    bool hasSelection)
{
    // Single-stream archives ignore the selection: "data.gz" shown with rows selected still gives
    // etAllJedi.
    const bool singleStream = HasExtension(archiveName, QStringLiteral(".bz2")) ||
                              HasExtension(archiveName, QStringLiteral(".gz"));
    return archiveShown && hasSelection && !singleStream ? TExtractTypeJedi::etSelectedJedi
                                                         : TExtractTypeJedi::etAllJedi;
}

// For example, a drag-drop of selected entries gives 8 and a drag-drop of the whole archive gives
// 7. Ctrl+V gives 2 either way.
int LibraryProgressCase(TExtractType kind, TExtractTypeJedi type)
{
    const bool selected = type == TExtractTypeJedi::etSelectedJedi;
    switch (kind) {
    case TExtractType::xtExtractGeneral:
        return selected ? 6 : 5;
    case TExtractType::xtExtractDragDrop:
        return selected ? 8 : 7;
    case TExtractType::xtExtractCtrlV:
        return 2;
    case TExtractType::xtExtractForView:
    case TExtractType::xtExtractForViewAsText:
    case TExtractType::xtExtractForOpenAs:
    case TExtractType::xtExtractForRenaming:
    case TExtractType::xtExtractForScanning:
        return 11;
    }
    // Reached only for a value outside the listed kinds. It falls back to the Ctrl+V case.
    return 2;
}

} // namespace bc
