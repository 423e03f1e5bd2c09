#pragma once

#include <QString>

namespace bc::console {

// Summary of one finished operation as the information dialog shows it. Numbers stay
// exactly as the archiver printed them; nothing is converted.
struct TPackInfo
{
    QString fArchName;
    QString fInpFilesQuantity;
    QString fInpSize;
    QString fOutFilesQuantity;
    QString fOutSize;
    QString fRatio;
    QString fTimeReal;
    QString fTimeCPU;
    QString fSpeed;

    bool operator==(const TPackInfo &) const = default;
};

} // namespace bc::console
