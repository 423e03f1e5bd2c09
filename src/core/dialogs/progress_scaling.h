#pragma once

#include <QtGlobal>

namespace bc {

// A library engine's progress brought into the bar's range.
struct ScaledProgress
{
    int position = 0;
    int maximum = 0;

    bool operator==(const ScaledProgress &) const = default;
};

// Shifts both values right by 8 bits together until the maximum is below 256. A current
// value past the maximum is shown as full instead of being dropped by the bar.
ScaledProgress scaleLibraryProgress(quint64 current, quint64 maximum);

} // namespace bc
