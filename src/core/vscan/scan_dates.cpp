/*
 * Converts between QDateTime and text of the form "year-month-day hour:minute:second", and turns
 * an eight-digit compact date into the locale's short-date text. Parsing splits the text at its
 * first two dashes, the blank after them and the two colons of the time part. Any part that is
 * missing or not a number takes the matching part of a reference time the caller passes in, so the
 * caller chooses the fallback clock.
 */
#include "core/vscan/scan_dates.h"

#include <QLocale>

namespace bc::vscan {

namespace {

// Gives `fallback` when the trimmed text is not an integer; this includes the empty text of a part
// that was not found. " 7 " reads as 7.
int partOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QString two(int v)
{
    // Pads to at least two digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

QString utcNowText(const QDateTime &utc)
{
    const QDateTime t = utc.toUTC();
    int year = t.date().year();
    // A two-digit year such as 24 becomes 2024.
    if (year < 2000)
        year += 2000;
    return QString::number(year) + u'-' + two(t.date().month()) + u'-' + two(t.date().day()) +
           u' ' + two(t.time().hour()) + u':' + two(t.time().minute()) + u':' +
           two(t.time().second());
}

QDateTime parseDateTimeText(const QString &text, const QDateTime &now)
{
    const QString s = text.trimmed();
    const qsizetype dash1 = s.indexOf(u'-');
    const qsizetype dash2 = dash1 < 0 ? -1 : s.indexOf(u'-', dash1 + 1);
    // For "2024-03-05 10:20:30" the dashes fall at 4 and 7 and the blank at 10, which gives
    // "2024", "03", "05" and the time "10:20:30".
    const qsizetype blank = s.indexOf(u' ', dash2 < 0 ? 0 : dash2);
    const QString yearText = dash1 < 0 ? QString() : s.left(dash1);
    const QString monthText = dash2 < 0 ? QString() : s.mid(dash1 + 1, dash2 - dash1 - 1);
    const QString dayText =
        dash2 < 0 ? QString() : s.mid(dash2 + 1, blank < 0 ? -1 : blank - dash2 - 1);
    // Without a blank there is no time text, so the hour, minute and second all come from `now`.
    const QString timeText = blank < 0 ? QString() : s.mid(blank + 1);
    const qsizetype colon1 = timeText.indexOf(u':');
    const qsizetype colon2 = colon1 < 0 ? -1 : timeText.indexOf(u':', colon1 + 1);
    const QString hourText = colon1 < 0 ? QString() : timeText.left(colon1);
    const QString minuteText =
        colon1 < 0 ? QString() : timeText.mid(colon1 + 1, colon2 < 0 ? -1 : colon2 - colon1 - 1);
    // The seconds run to the end, so "30.5" is not a number and `now`'s second is used.
    const QString secondText = colon2 < 0 ? QString() : timeText.mid(colon2 + 1);

    const QDate d(partOr(yearText, now.date().year()), partOr(monthText, now.date().month()),
                  partOr(dayText, now.date().day()));
    const QTime t(partOr(hourText, now.time().hour()), partOr(minuteText, now.time().minute()),
                  partOr(secondText, now.time().second()));
    // Out-of-range parts make no valid date; the time then is `now`'s, to the second.
    const QDate date = d.isValid() ? d : now.date();
    const QTime time =
        t.isValid() ? t : QTime(now.time().hour(), now.time().minute(), now.time().second());
    // The result keeps `now`'s time spec, so a UTC `now` gives a UTC result.
    return QDateTime(date, time, now.timeSpec());
}

QString compactDateToText(const QString &digits, const QDate &today)
{
    // "20240305" gives 2024, 3 and 5. A short text such as "2024" leaves the month and day empty,
    // so they come from `today`.
    const QDate d(partOr(digits.mid(0, 4), today.year()), partOr(digits.mid(4, 2), today.month()),
                  partOr(digits.mid(6, 2), today.day()));
    return QLocale().toString(d.isValid() ? d : today, QLocale::ShortFormat);
}

} // namespace bc::vscan
