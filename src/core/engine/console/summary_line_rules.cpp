/*
 * Fills an OperationSummary from the lower-cased output lines of a test, extraction or add run.
 * Test and extract lines are matched by the words they start with or contain. Test and add lines
 * are also matched by their place among counted lines: the second is the source line, the third
 * the result and the fourth the time. The source line is taken once per run, guarded by
 * sourceLineTaken, and also gives the sink its size label.
 */
#include "core/engine/console/summary_line_rules.h"

#include "core/engine/console/console_run_sink.h"
#include "core/engine/console/token_after.h"

#include <utility>

namespace bc::console {

namespace {

const QString kBytes = QStringLiteral(" bytes");
const QString kSeconds = QStringLiteral(" s");
const QString kKbPerSecond = QStringLiteral(" KB/s");

bool trimmedStartsWith(const QString &line, const QString &word)
{
    return trimControl(line).startsWith(word);
}

// "<done> 3 files, 1,234 => 567 bytes, ratio 45%"
void takeResultLine(const QString &doneKeyword, const QString &line, OperationSummary &info)
{
    // For "compressed 3 files, 1,234 => 567 bytes, ratio 45%" the count is "3", so sizeAfterCount
    // reads after "files," and gives "1,234 bytes"; "=>" gives "567 bytes" and "ratio" gives
    // "45%".
    info.outputFiles = tokenAfter(doneKeyword, line);
    info.inputSize = sizeAfterCount(info.outputFiles, line);
    info.outputSize = withUnit(tokenAfter(QStringLiteral("=>"), line), kBytes);
    info.ratio = tokenAfter(QStringLiteral("ratio"), line);
}

// "Tested 3 files, 42 => 6,000 bytes" gives packed => original; the information dialog
// shows a test's source size as the original data, as the library test does.
void takeTestResultLine(const QString &line, OperationSummary &info)
{
    takeResultLine(QStringLiteral("tested"), line, info);
    // After the swap, "tested 3 files, 42 => 6,000 bytes" leaves inputSize "6,000 bytes" and
    // outputSize "42 bytes".
    std::swap(info.inputSize, info.outputSize);
}

// "<step> 3 files, 1,234 bytes": the source count and size, once per run.
void takeSourceLine(const QString &stepKeyword, const QString &line, SummaryState &state,
                    ConsoleRunSink &sink)
{
    OperationSummary &info = state.operationSummary;
    info.inputFiles = tokenAfter(stepKeyword, line);
    info.inputSize = sizeAfterCount(info.inputFiles, line);
    // The sink gets the source size as soon as it is known, before the run ends.
    sink.setSizeLabel(info.inputSize);
    state.sourceLineTaken = true;
}

// "... time: cpu 0.01 sec, real 0.02 sec, speed 1234 kb/s"
void takeTimeLine(const QString &line, const QString &timeUnit, OperationSummary &info)
{
    info.cpuTime = withUnit(tokenAfter(QStringLiteral("cpu"), line), timeUnit);
    info.realTime = withUnit(tokenAfter(QStringLiteral("real"), line), timeUnit);
    info.speed = withUnit(tokenAfter(QStringLiteral("speed"), line), kKbPerSecond);
}

QString fileNamePart(const QString &path)
{
    // With no slash, lastIndexOf gives -1, so the +1 keeps the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void applyTestLine(const QString &line, bool counted, SummaryState &state, ConsoleRunSink &sink)
{
    const QString archiveKeyword = QStringLiteral("testing archive:");
    const QString timeKeyword = QStringLiteral("testing time:");
    OperationSummary &info = state.operationSummary;

    // A test reports only lines that begin with "error:"; the extraction rules below also accept
    // "error ".
    if (line.startsWith(QLatin1String("error:")))
        sink.errorLine(archiveErrorKind(line));
    if (trimmedStartsWith(line, QStringLiteral("tested")))
        takeTestResultLine(line, info);
    const bool archiveLine = line.contains(archiveKeyword);
    if (archiveLine)
        info.archiveName = tokenAfter(archiveKeyword, line);
    // The archive and time lines also begin with "testing", so both are excluded before a line
    // counts as the source line.
    if (!archiveLine && !line.contains(timeKeyword) &&
        trimmedStartsWith(line, QStringLiteral("testing")) && !state.sourceLineTaken)
        takeSourceLine(QStringLiteral("testing"), line, state, sink);
    if (!archiveLine && line.contains(timeKeyword))
        takeTimeLine(line, kSeconds, info);

    // The rules below read the nth counted line whatever its words, so they apply only to the line
    // that just raised the count.
    if (!counted)
        return;
    switch (state.countedLines) {
    case 1:
        info.archiveName = tokenAfter(archiveKeyword, line);
        break;
    case 2:
        if (!state.sourceLineTaken)
            takeSourceLine(QStringLiteral("testing"), line, state, sink);
        break;
    case 3:
        takeTestResultLine(line, info);
        break;
    case 4:
        // The fourth counted line is taken as times only when it holds the time keyword.
        if (line.contains(timeKeyword))
            takeTimeLine(line, kSeconds, info);
        break;
    default:
        break;
    }
}

void applyExtractLine(const QString &line, SummaryState &state, ConsoleRunSink &sink)
{
    const QString archiveKeyword = QStringLiteral("extracting archive:");
    const QString timeKeyword = QStringLiteral("extraction time:");
    OperationSummary &info = state.operationSummary;

    // The archiver writes "ERROR: ..."; a bare "error " prefix alone would miss it and
    // report a failed extraction as a success.
    if (line.startsWith(QLatin1String("error ")) || line.startsWith(QLatin1String("error:")))
        sink.errorLine(archiveErrorKind(line));
    // Extraction has no count-keyed rules; every value comes from the words a line starts with or
    // contains.
    if (trimmedStartsWith(line, QStringLiteral("extracted")))
        takeResultLine(QStringLiteral("extracted"), line, info);
    const bool archiveLine = line.contains(archiveKeyword);
    if (archiveLine)
        info.archiveName = tokenAfter(archiveKeyword, line);
    if (!archiveLine && !line.contains(timeKeyword) &&
        trimmedStartsWith(line, QStringLiteral("extracting")) && !state.sourceLineTaken)
        takeSourceLine(QStringLiteral("extracting"), line, state, sink);
    if (!archiveLine && line.contains(timeKeyword))
        takeTimeLine(line, kSeconds, info);
}

void applyAddLine(const QString &line, bool counted, SummaryState &state, ConsoleRunSink &sink)
{
    if (!counted)
        return;
    OperationSummary &info = state.operationSummary;
    switch (state.countedLines) {
    case 1: {
        const QString creating = QStringLiteral("creating archive:");
        // The first counted line names the archive after "creating archive:", or otherwise after
        // "updating archive:". Only the part after the last slash is kept.
        const QString keyword =
            line.contains(creating) ? creating : QStringLiteral("updating archive:");
        info.archiveName = fileNamePart(tokenAfter(keyword, line));
        break;
    }
    case 2:
        if (!state.sourceLineTaken)
            takeSourceLine(QStringLiteral("compressing"), line, state, sink);
        break;
    case 3:
        takeResultLine(QStringLiteral("compressed"), line, info);
        break;
    case 4:
        // As in a test, the fourth counted line is read only when it is the time line.
        if (line.contains(QLatin1String("compression time:")))
            takeTimeLine(line, kSeconds, info);
        break;
    default:
        break;
    }
}

} // namespace bc::console
