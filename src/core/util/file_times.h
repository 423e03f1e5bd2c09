#pragma once

#include <QDateTime>
#include <QString>

namespace bc {

// A Windows file time: 100-nanosecond units since 1601-01-01 00:00 UTC, as archives store it.
using FileTime = quint64;

// The file time as a date-time. mode > 0: the count is universal time, the result is the
// same moment in local time; mode < 0: the count is a local wall-clock time, the result is
// that moment in universal time; mode 0: the count's wall-clock time as it is (UTC).
// Invalid when the count lies outside what a date-time can hold.
QDateTime fileTimeToDateTimeEx(FileTime fileTime, int mode);

// The moment of `dateTime` as a file time (0 for an invalid or pre-1601 date-time).
FileTime dateTimeToFileTime(const QDateTime &dateTime);

// Local time in the user's short date and long time formats; the time is left out at exact
// midnight. Empty when the file time cannot be converted.
QString fileTimeToLocalText(FileTime fileTime);

} // namespace bc
