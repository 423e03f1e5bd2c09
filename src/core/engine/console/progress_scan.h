#pragma once

#include <QString>
#include <optional>

namespace bc::console {

// Reads the percentage the archiver draws with backspaces: it prints "  5%", moves back
// over it with four backspaces and prints the next value over it. A value is taken when
// the first character after a run of backspaces arrives; it is the text the run erased,
// without its percent sign and decimals. At most one value is taken per chunk; text after
// it waits for the next chunk.
class ProgressScan
{
public:
    // Appends the chunk (to m_progressText) and scans on; the value taken, if any.
    std::optional<int> feed(const QString &chunk);
    void reset();

    // Text after the last value taken (bounded: see the source).
    const QString &text() const { return m_progressText; }

private:
    static int valueOfErased(const QString &erased);

    QString m_progressText;
    QChar PreviousChar = QLatin1Char(' ');
    int CountBS = 0;
    // Characters of m_progressText already scanned; the scan state above belongs here.
    qsizetype scanned = 0;
};

} // namespace bc::console
