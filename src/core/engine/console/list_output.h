#pragma once

#include "core/engine/console/console_run_sink.h"
#include "core/engine/console/line_splitter.h"

#include <optional>

namespace bc::console {

// One line of a console listing read by its fixed columns: characters 1-19 the date and
// time ("yyyy-mm-dd hh:nn:ss"), 20-31 the size (thousands separated by ",") or "-dir-",
// 33 on the path; a size too wide for its column moves the path right by as much. Lines
// whose first 19 characters are no date (headers, rules, totals) give nothing, and so do
// lines whose path holds a control character (the archiver writes them escaped).
std::optional<ListEntry> parseListLine(const QString &line);

// The output handler of a console listing: the password and not-an-archive phrases, then
// complete lines, counted as the other handlers count them; every entry line goes to the
// sink. One object per listing (reset() before a restart), so no half line of an earlier
// run can stick to the first line of the next.
class ListOutputParser
{
public:
    explicit ListOutputParser(ConsoleRunSink &sink);

    void parseListOutput(const QString &chunk);
    void reset();

    int lineCount() const { return countedLines; }

private:
    ConsoleRunSink &sink;
    LineSplitter lines;
    int countedLines = 0;
};

} // namespace bc::console
