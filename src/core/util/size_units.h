#pragma once

#include <QString>

namespace bc {

// 0 "bytes", 1 "KB", 2 "MB", 3 "GB"; any other index gives "".
QString sizeUnitName(int index);

} // namespace bc
