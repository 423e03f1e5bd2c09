/*
 * Each chunk of a test, extraction or add run passes through the phrase check, the backspace
 * progress scan, the line splitter and then the per-operation summary rules, in that order. The
 * complete lines that do not begin with a blank are counted in the shared SummaryState. A phrase
 * hit ends the chunk before any progress or line is read.
 */
#include "core/engine/console/progress_output_handler.h"

#include "core/engine/console/console_run_sink.h"
#include "core/engine/console/token_after.h"

namespace bc::console {

ProgressOutputHandler::ProgressOutputHandler(ConsoleOperation operation, ConsoleRunSink &sink)
    : operation(operation), sink(sink)
{
    Q_ASSERT(operation == ConsoleOperation::Test || operation == ConsoleOperation::Extract ||
             operation == ConsoleOperation::Add);
}

void ProgressOutputHandler::handleChunk(const QString &chunk)
{
    if (!reportPhrases(operation, chunk, sink))
        return;

    if (const std::optional<int> percent = progress.feed(chunk))
        sink.setProgress(*percent);

    lines.append(chunk);
    // An unfinished line that begins with a blank is the current file's progress line, so the word
    // after the operation keyword becomes the file label while the line is still growing.
    if (lines.pending().startsWith(QLatin1Char(' ')))
        sink.setFileLabel(tokenAfter(labelKeyword(), lines.pending()));

    for (const QString &line : lines.takeLines()) {
        // Empty and indented lines are not counted, so the count-keyed rules see only heading and
        // summary lines. The rules get each line lower-cased, which is why their keywords are
        // lower case.
        const bool counted = !line.isEmpty() && !line.startsWith(QLatin1Char(' '));
        if (counted)
            ++state.countedLines;
        applyLine(line.toLower(), counted);
    }
}

void ProgressOutputHandler::reset()
{
    progress.reset();
    lines.reset();
    state = SummaryState();
}

QString ProgressOutputHandler::labelKeyword() const
{
    switch (operation) {
    case ConsoleOperation::Test:
        return QStringLiteral("Testing");
    case ConsoleOperation::Extract:
        return QStringLiteral("Extracting");
    default:
        return QStringLiteral("Compressing");
    }
}

void ProgressOutputHandler::applyLine(const QString &line, bool counted)
{
    switch (operation) {
    case ConsoleOperation::Test:
        applyTestLine(line, counted, state, sink);
        break;
    case ConsoleOperation::Extract:
        applyExtractLine(line, state, sink);
        break;
    default:
        applyAddLine(line, counted, state, sink);
        break;
    }
}

} // namespace bc::console
