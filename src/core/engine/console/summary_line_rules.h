#pragma once

#include "core/engine/console/pack_info.h"

#include <QString>

namespace bc::console {

class ConsoleRunSink;

// What the line rules of one run remember between lines.
struct SummaryState
{
    int countedLines = 0;         // complete lines that do not begin with a blank
    bool sourceLineTaken = false; // the source count and size have been taken
    OperationSummary operationSummary;
};

// One complete, lower-cased output line. `counted` says whether this line is the one that
// made countedLines its current value: the rules keyed by the line count apply to that line
// only, so a blank or indented line after it cannot overwrite what it gave.
void applyTestLine(const QString &line, bool counted, SummaryState &state, ConsoleRunSink &sink);
void applyExtractLine(const QString &line, SummaryState &state, ConsoleRunSink &sink);
void applyAddLine(const QString &line, bool counted, SummaryState &state, ConsoleRunSink &sink);

} // namespace bc::console
