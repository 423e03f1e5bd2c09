/*
 * Looks the index up in a fixed four-name table, checking bounds first so that a bad index yields
 * an empty string.
 */
#include "core/util/size_units.h"

#include <array>

namespace bc {

QString sizeUnitName(int index)
{
    static constexpr std::array<const char *, 4> kUnits{"bytes", "KB", "MB", "GB"};
    if (index < 0 || index >= int(kUnits.size()))
        return {};
    return QString::fromLatin1(kUnits[size_t(index)]);
}

} // namespace bc
