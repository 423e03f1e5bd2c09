#pragma once

namespace bc {

// Which operation the progress dialog shows (its displayCase). The numbers are what the
// operations set; 3 and 4 are not used.
namespace ProgressCase {
constexpr int ConsoleAdd = 0;
constexpr int ConsoleTest = 1;
constexpr int ConsoleExtract = 2; // also the library's extraction for a clipboard copy
constexpr int LibraryExtractAll = 5;
constexpr int LibraryExtractSelected = 6;
constexpr int LibraryDragAll = 7;
constexpr int LibraryDragSelected = 8;
constexpr int LibraryAdd = 9;
constexpr int LibraryTest = 10;
constexpr int LibraryExtractOther = 11; // view, open with, rename, virus scan
constexpr int LibraryAddFromShell = 12;
} // namespace ProgressCase

// The caption before the current-file label.
enum class FileCaption
{
    None,
    Compressing, // strlArcFile
    Testing,     // strlTestFile
    Extracting,  // strlExtrFile
};

// How the progress dialog looks and behaves for one case.
struct ProgressCaseInfo
{
    FileCaption fileCaption = FileCaption::None;
    // Case 12: the size and file captions are hidden and the archive row moves down.
    bool compact = false;
    // The size label shows the selection's unpacked total (cases 6 and 8).
    bool takesLibraryTexts = false;
    // A cancelled run may leave the console archiver's work files next to the archive.
    bool leavesWorkFiles = false;
};

// Any other number gives the defaults (no caption, nothing else).
ProgressCaseInfo progressCaseInfo(int displayCase);

// Source text of a caption (translation context "bc::ProgressDialog"); nullptr for None.
const char *fileCaptionText(FileCaption caption);

// Client-area tops of the dialog's rows.
constexpr int kArchiveRowTop = 10;
constexpr int kCompactArchiveRowTop = 32;
constexpr int kSizeRowTop = 32;
constexpr int kSizeRowTopWithoutCaption = 38;
constexpr int kFileRowTop = 54;

} // namespace bc
