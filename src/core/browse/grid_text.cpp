#include "core/browse/grid_text.h"

#include <QLocale>

namespace bc {

QString gridSizeText(const ViewRow &row)
{
    return row.isFolder ? QString() : QString::number(row.size);
}

QString gridDateText(const QDateTime &when)
{
    static const QDateTime floor(QDate(1900, 1, 1), QTime(0, 0));
    if (!when.isValid() || when <= floor)
        return {};
    // Listings keep times in UTC; only the rows painted are converted.
    const QDateTime date = when.toLocalTime();
    const QLocale locale;
    const QString day = locale.toString(date.date(), QLocale::ShortFormat);
    if (date.time() == QTime(0, 0))
        return day;
    // The long time format with seconds, without Qt's time-zone name.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return day + u' ' + date.time().toString(timeFormat.trimmed());
}

} // namespace bc
