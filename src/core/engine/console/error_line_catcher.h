#pragma once

#include "core/engine/console/line_splitter.h"

#include <QString>

namespace bc::console {

// Keeps the archiver's last "ERROR: ..." line as it was written, so that a failure can be
// shown with its reason (a full disk, a file that cannot be read) and not only as
// "damaged". Feed it every output chunk of one run.
class ErrorLineCatcher
{
public:
    void handleChunk(const QString &chunk);
    // The last error line, trimmed; empty when there was none.
    const QString &lastError() const { return m_lastError; }
    void reset();

private:
    LineSplitter m_lines;
    QString m_lastError;
};

} // namespace bc::console
