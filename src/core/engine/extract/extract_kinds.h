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
    // An archive inside the open archive, taken out to be opened in the window.
    OpenAsArchive,
};

// The progress dialog's case for a library extraction of this kind, of the selected
// entries only or of the whole archive.
int libraryProgressCase(ExtractPurpose kind, bool selectedOnly);

// Whether a double-click on this entry of an open archive opens it in the window as an
// archive of its own: the program's archive types and compressed tars (".tar.zst" too).
bool opensAsNestedArchive(const QString &entryName);

} // namespace bc
