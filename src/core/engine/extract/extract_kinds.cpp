#include "core/engine/extract/extract_kinds.h"

#include "core/dialogs/progress_cases.h"

namespace bc {

int LibraryProgressCase(TExtractType kind, bool selectedOnly)
{
    switch (kind) {
    case TExtractType::xtExtractGeneral:
        return selectedOnly ? ProgressCase::LibraryExtractSelected
                            : ProgressCase::LibraryExtractAll;
    case TExtractType::xtExtractDragDrop:
        return selectedOnly ? ProgressCase::LibraryDragSelected : ProgressCase::LibraryDragAll;
    case TExtractType::xtExtractCtrlV:
        return ProgressCase::ConsoleExtract;
    case TExtractType::xtExtractForView:
    case TExtractType::xtExtractForViewAsText:
    case TExtractType::xtExtractForOpenAs:
    case TExtractType::xtExtractForRenaming:
    case TExtractType::xtExtractForScanning:
        return ProgressCase::LibraryExtractOther;
    }
    return ProgressCase::ConsoleExtract;
}

} // namespace bc
