/*
 * Maps a progress dialog display case to how the dialog looks: file caption, compact layout,
 * library size text and whether a cancel may leave work files. Also gives each caption's source
 * text.
 */
#include "core/dialogs/progress_cases.h"

#include <QtGlobal>

namespace bc {

ProgressCaseInfo progressCaseInfo(int displayCase)
{
    using namespace ProgressCase;
    switch (displayCase) {
    case ConsoleAdd:
        // Only the console add is marked as leaving work files after a cancel.
        return {FileCaption::Compressing, false, false, true};
    case ConsoleTest:
        return {FileCaption::Testing, false, false, false};
    case ConsoleExtract:
        return {FileCaption::Extracting, false, false, false};
    case LibraryExtractSelected:
    case LibraryDragSelected:
        return {FileCaption::None, false, true, false};
    case LibraryAdd:
        return {FileCaption::Compressing, false, false, false};
    case LibraryTest:
        return {FileCaption::Testing, false, false, false};
    case LibraryAddFromShell:
        return {FileCaption::Compressing, true, false, false};
    default:
        // Cases 3, 4, 5, 7 and 11, and any unknown number, get all defaults here.
        return {};
    }
}

const char *fileCaptionText(FileCaption caption)
{
    switch (caption) {
    case FileCaption::Compressing:
        return QT_TRANSLATE_NOOP("bc::ProgressDialog", "Compressing file:");
    case FileCaption::Testing:
        return QT_TRANSLATE_NOOP("bc::ProgressDialog", "Testing file:");
    case FileCaption::Extracting:
        return QT_TRANSLATE_NOOP("bc::ProgressDialog", "Extracting file:");
    case FileCaption::None:
        break;
    }
    return nullptr;
}

} // namespace bc
