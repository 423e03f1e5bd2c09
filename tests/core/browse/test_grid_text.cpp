// The grid's date column: listings keep the library's times in UTC, and the grid shows
// them in the user's time zone.
#include "core/browse/grid_text.h"

#include <QLocale>
#include <QtTest>

using namespace bc;

class TestGridText : public QObject
{
    Q_OBJECT
private:
    // The TZ value found at start-up. A null array means TZ was not set at all.
    QByteArray m_zone;

private slots:
    void initTestCase() { m_zone = qgetenv("TZ"); }
    // Runs after each test function and puts TZ back, so a zone set by one test does not carry
    // into the next. When TZ started unset, it is unset again rather than set to an empty value.
    void cleanup()
    {
        if (m_zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
    }

    void utcTimesShowInLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone"); // POSIX: "UTC-3" is three hours east
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QDate>("localDay");
        QTest::addColumn<QTime>("localTime");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("east, the next day")
            << QByteArray("UTC-3") << QDateTime(QDate(2024, 2, 29), QTime(22, 30, 15), utc)
            << QDate(2024, 3, 1) << QTime(1, 30, 15);
        QTest::newRow("west, the day before")
            << QByteArray("UTC+5") << QDateTime(QDate(2024, 3, 1), QTime(2, 0, 1), utc)
            << QDate(2024, 2, 29) << QTime(21, 0, 1);
        // Midnight is judged in local time: the day alone is shown.
        QTest::newRow("local midnight")
            << QByteArray("UTC-2") << QDateTime(QDate(2024, 5, 5), QTime(22, 0), utc)
            << QDate(2024, 5, 6) << QTime(0, 0);
        QTest::newRow("midnight in UTC only")
            << QByteArray("UTC+1") << QDateTime(QDate(2024, 5, 6), QTime(0, 0), utc)
            << QDate(2024, 5, 5) << QTime(23, 0);
    }
    void utcTimesShowInLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, utc);
        QFETCH(QDate, localDay);
        QFETCH(QTime, localTime);
        qputenv("TZ", zone);
        const QDateTime local(localDay, localTime);
        QCOMPARE(local.toUTC(), utc); // the row's own premise

        const QString shown = gridDateText(utc);
        const QString day = QLocale().toString(localDay, QLocale::ShortFormat);
        // Equal text for the UTC time and for the same instant in local time shows that
        // gridDateText converts to the local zone before formatting.
        QCOMPARE(shown, gridDateText(local));
        // At local midnight only the short date is shown; otherwise it is the date, a space and a
        // time. In the UTC+1 row, midnight UTC is 23:00 on 5 May locally, so a time appears.
        if (localTime == QTime(0, 0))
            QCOMPARE(shown, day);
        else
            QVERIFY2(shown.startsWith(day + u' ') && shown.size() > day.size() + 1,
                     qPrintable(shown));
    }

    void noTextForMissingOrVeryOldDates()
    {
        qputenv("TZ", "UTC+5");
        QCOMPARE(gridDateText(QDateTime()), QString());
        // A date before 1900 gives empty text, just like an invalid one, while a date in 1980 is
        // shown.
        QCOMPARE(gridDateText(QDateTime(QDate(1899, 12, 31), QTime(12, 0), QTimeZone::utc())),
                 QString());
        QVERIFY(
            !gridDateText(QDateTime(QDate(1980, 1, 1), QTime(12, 0), QTimeZone::utc())).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGridText)
#include "test_grid_text.moc"
