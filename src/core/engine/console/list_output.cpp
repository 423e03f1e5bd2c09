#include "core/engine/console/list_output.h"

#include "core/engine/console/counting_output_handler.h"
#include "core/engine/console/output_phrases.h"

#include <utility>

namespace bc::console {

namespace {

constexpr qsizetype kDateColumns = 19;
constexpr qsizetype kSizeColumns = 12;
constexpr qsizetype kPathStart = 32;

// Sizes arrive whole: every thousands separator goes, and the value is 64 bits wide.
qint64 parseSize(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    return ok && size >= 0 ? size : 0;
}

} // namespace

std::optional<ListEntry> parseListLine(const QString &line)
{
    if (line.size() < kDateColumns)
        return std::nullopt;
    // Date and time are read apart: a local time that a clock change skips is still an entry.
    const QDate day = QDate::fromString(line.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(line.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid() || line.at(10) != QLatin1Char(' '))
        return std::nullopt;

    ListEntry entry;
    entry.date = QDateTime(day, time);
    QString size = line.mid(kDateColumns, kSizeColumns).trimmed();
    qsizetype pathStart = kPathStart;
    if (line.size() > kPathStart - 1 && line.at(kPathStart - 1) != QLatin1Char(' ')) {
        // A size of a billion bytes or more ("1,234,567,890") is wider than its column and
        // pushes the path to the right; read it as the word it is.
        qsizetype start = kDateColumns;
        while (start < line.size() && line.at(start) == QLatin1Char(' '))
            ++start;
        qsizetype end = line.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = line.size();
        size = line.mid(start, end - start);
        pathStart = end + 1;
    }
    if (size == QLatin1String("-dir-"))
        entry.isFolder = true;
    else
        entry.size = parseSize(size);
    entry.path = line.mid(pathStart);
    // The archiver escapes control characters in names; one that arrives raw (a line feed
    // carrying a second row, a backspace redrawing one) is no entry of ours.
    for (const QChar c : std::as_const(entry.path))
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    return entry;
}

ListOutputParser::ListOutputParser(ConsoleRunSink &sink) : sink(sink) {}

void ListOutputParser::parseListOutput(const QString &chunk)
{
    if (!reportPhrases(ConsoleOperation::List, chunk, sink))
        return;

    lines.append(chunk);
    for (const QString &line : lines.takeLines()) {
        if (isCountedLine(line))
            ++countedLines;
        if (countedLines == 1)
            sink.busyStart();
        if (const std::optional<ListEntry> entry = parseListLine(line))
            sink.listEntry(*entry);
    }
}

void ListOutputParser::reset()
{
    lines.reset();
    countedLines = 0;
}

} // namespace bc::console
