/*
 * Runs each chunk of a delete or comment run through the operation's phrase checks, then splits it
 * into lines and counts those that begin with a non-blank. reset() clears both the splitter and
 * the count.
 */
#include "core/engine/console/counting_output_handler.h"

#include "core/engine/console/console_run_sink.h"

namespace bc::console {

bool isCountedLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char(' '));
}

CountingOutputHandler::CountingOutputHandler(ConsoleOperation operation, ConsoleRunSink &sink)
    : operation(operation), sink(sink)
{
    Q_ASSERT(operation == ConsoleOperation::Delete || operation == ConsoleOperation::ReadComment ||
             operation == ConsoleOperation::WriteComment);
}

void CountingOutputHandler::handleChunk(const QString &chunk)
{
    if (!reportPhrases(operation, chunk, sink))
        return;

    lines.append(chunk);
    const bool reportsBusy = operation != ConsoleOperation::WriteComment;
    for (const QString &line : lines.takeLines()) {
        if (isCountedLine(line))
            ++countedLines;
        // Fires for every line taken while the count is 1, not only the first counted one: lines
        // "a", "", " b", "c" call busyStart three times. WriteComment never does.
        if (reportsBusy && countedLines == 1)
            sink.busyStart();
    }
}

void CountingOutputHandler::reset()
{
    lines.reset();
    countedLines = 0;
}

} // namespace bc::console
