#pragma once

#include "core/vscan/scan_task.h"

#include <QString>

#include <optional>

namespace bc::scanwindow {

// The row pictures, in the order of the window's icon list.
enum class RowIcon
{
    EngineClean = 0,   // green check: the summary of the engines that found nothing
    EngineDetects = 1, // red minus: one engine that detects the file
    InProgress = 2,    // radar: a request for the file is running
    Clean = 3,         // green ball: no engine detects the file
    SomeDetect = 4,    // yellow ball: some engines detect it, others do not
    Infected = 5,      // red ball: every engine that answered detects it
    Waiting = 6,       // waiting arrow
    Warning = 7,       // too large, failed or stopped
};
inline constexpr int kRowIconCount = 8;

// The picture of a file's row by its state and verdict.
RowIcon taskIcon(const vscan::ScanTaskData &data);
// The picture of engine row `index` under a file.
RowIcon engineRowIcon(const vscan::ScanTaskData &data, int index);

// A name or an answer's text as one line that reads as what it is: line breaks and other
// control characters, and the marks that reverse the reading direction (which could make
// "exe.txt" of "txt.exe"), each become U+FFFD. Names come from archives and texts from
// the service; neither may draw rows or words of its own.
QString singleLineText(const QString &text);
// The file name of a task's path, as singleLineText shows it.
QString shownFileName(const QString &path);

// Engine rows under a file: one per detecting engine, one summary of the clean ones.
int engineRowCount(const vscan::ScanTaskData &data);
// "Engine:  detection", or the number of clean engines and " - no virus found".
QString engineRowText(const vscan::ScanTaskData &data, int index);

// The transfer's percentage while the file is uploaded and its analysis polled, when its
// figures make sense; none otherwise.
std::optional<int> transferPercent(const vscan::ScanTaskData &data);
// The state column: the percentage during a transfer, else the state's word (empty for
// states without one).
QString stateColumnText(const vscan::ScanTaskData &data);

// Which buttons a selected file allows.
struct ButtonStates
{
    bool rescan = false;
    bool showOnSite = false;
    bool stop = false;

    friend bool operator==(const ButtonStates &, const ButtonStates &) = default;
};
ButtonStates buttonsFor(const vscan::ScanTaskData &data);

// The page "Show result on site" opens: the permalink, else the last analysis. Both come
// from the service's answers, so only web addresses (http, https) are ever handed to the
// desktop; empty when there is none.
QString resultAddress(const vscan::ScanTaskData &data);
// True for an http or https address with a host and no user name.
bool isWebAddress(const QString &address);

// A text of the window in the language in force.
using TextFunction = QString (*)();
// What the progress label says at a progress figure; null: the label stays.
TextFunction progressLabel(int percent);

} // namespace bc::scanwindow
