#pragma once

#include <QString>

namespace bc {

// Why files are taken out of an archive; decides how the extraction ends.
enum class ExtractPurpose
{
    General,
    DragDrop,
    View,
    ViewAsText,
    OpenWith,
    Renaming,
    Paste,
    Scanning,
};

// The progress dialog's case for a library extraction of this kind, of the selected
// entries only or of the whole archive.
int libraryProgressCase(ExtractPurpose kind, bool selectedOnly);

} // namespace bc
