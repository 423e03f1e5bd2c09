#pragma once

#include <QString>
#include <QStringList>

namespace bc::console {

// Reassembles lines from output chunks. A line ends at a carriage return; one line feed
// right after it belongs to the same line end, also when it arrives with the next chunk.
// An unfinished line waits in the buffer; a final line without a carriage return is never
// taken.
class LineSplitter
{
public:
    // Appends the chunk to the buffer (m_pending).
    void append(const QString &chunk);
    // Takes out every complete line, in order.
    QStringList takeLines();
    // What waits for its carriage return.
    const QString &pending() const { return m_pending; }
    void reset();

private:
    QString m_pending;
    bool skipLineFeed = false;
};

} // namespace bc::console
