/*
 * Maps why files are taken out of an archive to the progress dialog's case for a library
 * extraction, and decides from an entry's name alone whether it opens as an archive of its own.
 */
#include "core/engine/extract/extract_kinds.h"

#include "core/dialogs/progress_cases.h"
#include "core/engine/engine_table.h"
#include "core/util/archive_types.h"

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
        // A paste takes the console case whether or not only the selected entries are extracted.
        return ProgressCase::ConsoleExtract;
    case ExtractPurpose::View:
    case ExtractPurpose::ViewAsText:
    case ExtractPurpose::OpenWith:
    case ExtractPurpose::Renaming:
    case ExtractPurpose::Scanning:
    case ExtractPurpose::OpenAsArchive:
        return ProgressCase::LibraryExtractOther;
    }
    // Reached only with a value that is none of the enumerators, since each enumerator returns
    // inside the switch.
    return ProgressCase::ConsoleExtract;
}

bool opensAsNestedArchive(const QString &entryName)
{
    return isArchByExt(entryName) || engine::isCompressedTar(entryName);
}

} // namespace bc
