#pragma once

#include <QString>

namespace bc::console {

// Summary of one finished operation as the information dialog shows it. Numbers stay
// exactly as the archiver printed them; nothing is converted.
struct OperationSummary
{
    QString archiveName;
    QString inputFiles;
    QString inputSize;
    QString outputFiles;
    QString outputSize;
    QString ratio;
    QString realTime;
    QString cpuTime;
    QString speed;
    // The code page names stored in one were decoded with ("CP866 (DOS Cyrillic)"); empty
    // when the archive holds none.
    QString namesEncoding = {};

    bool operator==(const OperationSummary &) const = default;
};

} // namespace bc::console
