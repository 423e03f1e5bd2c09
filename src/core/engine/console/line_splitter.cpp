#include "core/engine/console/line_splitter.h"

namespace bc::console {

void LineSplitter::append(const QString &chunk)
{
    qsizetype from = 0;
    // A CR that ended the previous chunk owns this LF; without this the next line would
    // start with a line feed and look like a separate, counted line.
    if (skipLineFeed && !chunk.isEmpty()) {
        if (chunk.front() == QLatin1Char('\n'))
            from = 1;
        skipLineFeed = false;
    }
    fLastStr += QStringView(chunk).mid(from);
}

QStringList LineSplitter::takeLines()
{
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = fLastStr.indexOf(QLatin1Char('\r'), start);
        if (cr < 0)
            break;
        lines.append(fLastStr.mid(start, cr - start));
        start = cr + 1;
        if (start < fLastStr.size()) {
            if (fLastStr.at(start) == QLatin1Char('\n'))
                ++start;
        } else {
            skipLineFeed = true;
        }
    }
    fLastStr.remove(0, start);
    return lines;
}

void LineSplitter::reset()
{
    fLastStr.clear();
    skipLineFeed = false;
}

} // namespace bc::console
