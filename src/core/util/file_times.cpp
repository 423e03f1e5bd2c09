/*
 * Converts 100-nanosecond counts since 1601 to and from date-times, and formats them as local
 * text.
 */
#include "core/util/file_times.h"

#include <QLocale>

#include <limits>

namespace bc {

namespace {

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr qint64 kEpochDeltaMs = 11644473600000LL;
// One millisecond is 10000 units of 100 ns; conversions drop the sub-millisecond remainder.
constexpr quint64 kUnitsPerMs = 10000;

QDateTime utcFromFileTime(FileTime fileTime)
{
    // Counts above the largest qint64 give an invalid date-time instead of a negative millisecond
    // value.
    if (fileTime > quint64(std::numeric_limits<qint64>::max()))
        return {};
    // 116444736000000000 / 10000 = 11644473600000, minus the epoch delta, gives 0, which is
    // 1970-01-01 00:00 UTC.
    const qint64 ms = qint64(fileTime / kUnitsPerMs) - kEpochDeltaMs;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

QDateTime fileTimeToDateTimeEx(FileTime fileTime, int mode)
{
    const QDateTime utc = utcFromFileTime(fileTime);
    if (!utc.isValid())
        return {};
    if (mode > 0)
        return utc.toLocalTime();
    if (mode < 0)
        return QDateTime(utc.date(), utc.time(), Qt::LocalTime).toUTC();
    return utc;
}

FileTime dateTimeToFileTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    // Moments before 1601 would give a negative count and return 0 instead.
    if (ms < -kEpochDeltaMs)
        return 0;
    return FileTime(ms + kEpochDeltaMs) * kUnitsPerMs;
}

QString fileTimeToLocalText(FileTime fileTime)
{
    const QDateTime local = fileTimeToDateTimeEx(fileTime, 1);
    if (!local.isValid())
        return {};
    const QLocale locale;
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(local.time(), QLocale::LongFormat);
}

} // namespace bc
