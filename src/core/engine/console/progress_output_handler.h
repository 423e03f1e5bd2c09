#pragma once

#include "core/engine/console/line_splitter.h"
#include "core/engine/console/output_phrases.h"
#include "core/engine/console/progress_scan.h"
#include "core/engine/console/summary_line_rules.h"

namespace bc::console {

class ConsoleRunSink;

// The output handler of a test, an extraction or an add: for every chunk the prompt check,
// the backspace progress, the file label and the summary lines, in this order. One object
// per run (or reset() before a restart); feed it the runner's chunks in order.
class ProgressOutputHandler
{
public:
    // `operation` is Test, Extract or Add.
    ProgressOutputHandler(ConsoleOperation operation, ConsoleRunSink &sink);

    void handleChunk(const QString &chunk);
    void reset();

    const OperationSummary &operationSummary() const { return state.operationSummary; }
    int lineCount() const { return state.countedLines; }

private:
    QString labelKeyword() const;
    void applyLine(const QString &line, bool counted);

    ConsoleOperation operation;
    ConsoleRunSink &sink;
    ProgressScan progress;
    LineSplitter lines;
    SummaryState state;
};

} // namespace bc::console
