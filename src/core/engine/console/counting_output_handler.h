#pragma once

#include "core/engine/console/line_splitter.h"
#include "core/engine/console/output_phrases.h"

namespace bc::console {

class ConsoleRunSink;

// The output handler of a delete, a comment read or a comment write: the phrase checks of
// the operation, then only lines split and counted. While the first counted line is
// current, delete and comment read report every line taken as the start of busy work.
class CountingOutputHandler
{
public:
    // `operation` is Delete, ReadComment or WriteComment.
    CountingOutputHandler(ConsoleOperation operation, ConsoleRunSink &sink);

    void handleChunk(const QString &chunk);
    void reset();

    int lineCount() const { return countedLines; }

private:
    ConsoleOperation operation;
    ConsoleRunSink &sink;
    LineSplitter lines;
    int countedLines = 0;
};

// Whether a complete line counts: it is not empty and does not begin with a blank.
bool isCountedLine(const QString &line);

} // namespace bc::console
