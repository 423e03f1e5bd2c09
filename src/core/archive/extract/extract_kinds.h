#pragma once

#include "core/archive/extract/extract_jedi.h"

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

// ".arc" and ".xz" archives go through the console archiver, all others through the
// library.
bool ExtractedByConsole(const QString &archiveName);

// Only the selection when the window shows this archive with entries selected; ".bz2"
// and ".gz" hold a single stream and are always extracted whole.
TExtractTypeJedi LibraryExtractType(const QString &archiveName, bool archiveShown,
                                    bool hasSelection);

// The progress dialog's case for a library extraction of this kind.
int LibraryProgressCase(TExtractType kind, TExtractTypeJedi type);

} // namespace bc
