#include "core/engine/extract/extract_kinds.h"

#include "core/dialogs/progress_cases.h"

namespace bc {

int libraryProgressCase(ExtractPurpose kind, bool selectedOnly)
{
    switch (kind) {
    case ExtractPurpose::General:
        return selectedOnly ? ProgressCase::LibraryExtractSelected
                            : ProgressCase::LibraryExtractAll;
    case ExtractPurpose::DragDrop:
        return selectedOnly ? ProgressCase::LibraryDragSelected : ProgressCase::LibraryDragAll;
    case ExtractPurpose::Paste:
        return ProgressCase::ConsoleExtract;
    case ExtractPurpose::View:
    case ExtractPurpose::ViewAsText:
    case ExtractPurpose::OpenWith:
    case ExtractPurpose::Renaming:
    case ExtractPurpose::Scanning:
        return ProgressCase::LibraryExtractOther;
    }
    return ProgressCase::ConsoleExtract;
}

} // namespace bc
