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
    m_pending += QStringView(chunk).mid(from);
}

QStringList LineSplitter::takeLines()
{
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cr = m_pending.indexOf(QLatin1Char('\r'), start);
        if (cr < 0)
            break;
        lines.append(m_pending.mid(start, cr - start));
        start = cr + 1;
        if (start < m_pending.size()) {
            if (m_pending.at(start) == QLatin1Char('\n'))
                ++start;
        } else {
            skipLineFeed = true;
        }
    }
    m_pending.remove(0, start);
    return lines;
}

void LineSplitter::reset()
{
    m_pending.clear();
    skipLineFeed = false;
}

} // namespace bc::console
