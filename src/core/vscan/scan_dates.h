#pragma once

#include <QDateTime>
#include <QString>

namespace bc::vscan {

// "YYYY-MM-DD hh:mm:ss" of `utc` (a year below 2000 gets 2000 added).
QString utcNowText(const QDateTime &utc);
// Reads "year-month-day hour:minute:second"; each part that is not a number takes the
// same part of `now`; milliseconds are 0. An empty text gives `now` to the second.
QDateTime parseDateTimeText(const QString &text, const QDateTime &now);
// An eight-digit date (year, month, day) as short-date text of the user's locale; a part
// that is not a number takes today's.
QString compactDateToText(const QString &digits, const QDate &today);

} // namespace bc::vscan
