/*
 * Splits each chunk into lines and keeps the latest one that, trimmed, starts with "ERROR:" in any
 * letter case, so a later error line replaces an earlier one.
 */
#include "core/engine/console/error_line_catcher.h"

namespace bc::console {

void ErrorLineCatcher::handleChunk(const QString &chunk)
{
    m_lines.append(chunk);
    for (const QString &raw : m_lines.takeLines()) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("ERROR:"), Qt::CaseInsensitive))
            m_lastError = line;
    }
}

void ErrorLineCatcher::reset()
{
    m_lines.reset();
    m_lastError.clear();
}

} // namespace bc::console
