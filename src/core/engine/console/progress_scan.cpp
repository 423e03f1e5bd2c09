#include "core/engine/console/progress_scan.h"

#include "core/engine/console/token_after.h"

namespace bc::console {

namespace {

constexpr QChar kBackspace(8);
// A percentage and its backspaces are a few characters; keeping this much already-scanned
// text before a run is plenty and keeps output without percentages from piling up.
constexpr qsizetype kKeptBeforeRun = 1024;

} // namespace

std::optional<int> ProgressScan::feed(const QString &chunk)
{
    m_progressText += chunk;
    // Only new characters are scanned: the state of the characters before them is kept, so a
    // run split over two chunks is read whole, once.
    for (qsizetype i = scanned; i < m_progressText.size(); ++i) {
        const QChar c = m_progressText.at(i);
        if (c == kBackspace) {
            ++CountBS;
            PreviousChar = c;
            continue;
        }
        if (PreviousChar == kBackspace) {
            PreviousChar = c;
            const qsizetype runStart = i - CountBS;
            const qsizetype erasedStart = qMax<qsizetype>(0, runStart - CountBS);
            const int value =
                valueOfErased(m_progressText.mid(erasedStart, runStart - erasedStart));
            CountBS = 0;
            m_progressText.remove(0, i);
            scanned = 1; // the current character is scanned
            return value;
        }
        CountBS = 0;
        PreviousChar = c;
    }
    scanned = m_progressText.size();
    if (CountBS == 0 && scanned > kKeptBeforeRun) {
        const qsizetype drop = scanned - kKeptBeforeRun;
        m_progressText.remove(0, drop);
        scanned -= drop;
    }
    return std::nullopt;
}

int ProgressScan::valueOfErased(const QString &erased)
{
    QString number = trimControl(erased);
    number.chop(1); // the percent sign
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        const qsizetype at = number.indexOf(separator);
        if (at >= 0)
            number.truncate(at);
    }
    bool ok = false;
    const int value = number.toInt(&ok);
    return ok ? value : 0;
}

void ProgressScan::reset()
{
    m_progressText.clear();
    PreviousChar = QLatin1Char(' ');
    CountBS = 0;
    scanned = 0;
}

} // namespace bc::console
