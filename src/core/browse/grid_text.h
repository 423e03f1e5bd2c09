#pragma once

#include "core/browse/listing_types.h"

namespace bc {

// Cell texts of the grid's four columns.
QString gridSizeText(const ViewRow &row);
// Short date and long time in the user's format and time zone (a UTC date is shown
// in local time), the time left out at exact local midnight; empty for dates not after
// 1900-01-01 00:00.
QString gridDateText(const QDateTime &date);

} // namespace bc
