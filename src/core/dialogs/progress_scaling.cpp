/*
 * Brings library progress into a bar range below 256 by shifting both values together: 1000 of
 * 4096 becomes 3 of 16.
 */
#include "core/dialogs/progress_scaling.h"

#include <algorithm>

namespace bc {

ScaledProgress scaleLibraryProgress(quint64 current, quint64 maximum)
{
    while (maximum >= 256) {
        maximum >>= 8;
        current >>= 8;
    }
    current = std::min(current, maximum);
    return {int(current), int(maximum)};
}

} // namespace bc
