#pragma once

#include <QString>

namespace bc {

// Why files are taken out of an archive; decides how the extraction ends.
enum class TExtractType
{
    xtExtractGeneral,
    xtExtractDragDrop,
    xtExtractForView,
    xtExtractForViewAsText,
    xtExtractForOpenAs,
    xtExtractForRenaming,
    xtExtractCtrlV,
    xtExtractForScanning,
};

// The progress dialog's case for a library extraction of this kind, of the selected
// entries only or of the whole archive.
int LibraryProgressCase(TExtractType kind, bool selectedOnly);

} // namespace bc
