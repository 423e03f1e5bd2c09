/*
 * Tests the path, temporary-name, size-unit, file-time and version helpers, mostly as table-driven
 * Qt Test cases in which a _data slot lists input and expected rows and the matching slot fetches
 * each row and compares. initTestCase sets a time zone with daylight saving once before all tests;
 * the file-time tests depend on it, since local and universal clocks differ by one or two hours
 * across the year. File times are counts of 100-ns units since 1601-01-01, and several tests build
 * them from Unix seconds.
 */
#include "core/util/file_times.h"
#include "core/util/path_utils.h"
#include "core/util/size_units.h"
#include "core/util/system_info.h"
#include "core/util/temp_names.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace bc;

class TestPathHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test. tzset makes the C library reread TZ, so local-time conversions
    // in this process follow Berlin rules.
    void initTestCase()
    {
        // Local time with a daylight-saving change, so local/universal conversions show.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Only forward slashes are stripped, despite the name. A lone "/" becomes empty, and doubled
    // separators inside the path stay.
    void excludeTrailingBackslashes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/home/u"
                              << "/home/u";
        QTest::newRow("one") << "/home/u/"
                             << "/home/u";
        QTest::newRow("several") << "/home/u///"
                                 << "/home/u";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("inner separators stay") << "a//b/"
                                               << "a//b";
    }

    void excludeTrailingBackslashes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(bc::excludeTrailingBackslashes(path), expected);
    }

    // At most one separator is removed, so "a/b//" keeps one.
    void excludeOneTrailingBackslash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "a/b"
                              << "a/b";
        QTest::newRow("one") << "a/b/"
                             << "a/b";
        QTest::newRow("only one of two") << "a/b//"
                                         << "a/b/";
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void excludeOneTrailingBackslash()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(bc::excludeOneTrailingBackslash(text), expected);
    }

    // The text is changed in place, and every trailing copy of the character goes, so "////"
    // becomes empty.
    void stripTrailingChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << QChar(u'/') << "";
        QTest::newRow("only that char") << "////" << QChar(u'/') << "";
        QTest::newRow("several at the end") << "ab\\\\" << QChar(u'\\') << "ab";
        QTest::newRow("not at the end") << "a/b" << QChar(u'/') << "a/b";
        QTest::newRow("other char stays") << "ab." << QChar(u'/') << "ab.";
    }

    void stripTrailingChar()
    {
        QFETCH(QString, text);
        QFETCH(QChar, ch);
        QFETCH(QString, expected);
        bc::stripTrailingChar(text, ch);
        QCOMPARE(text, expected);
    }

    // The first component ends at the first '/'. A leading '/' therefore gives an empty component,
    // and a backslash counts as part of a name.
    void firstPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested") << "docs/img/a.png"
                                << "docs";
        QTest::newRow("single") << "a.png"
                                << "a.png";
        QTest::newRow("leading separator") << "/x/y"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("backslash is a name character") << "a\\b/c"
                                                       << "a\\b";
    }

    void firstPathComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(bc::firstPathComponent(path), expected);
    }

    // The extension runs from the last dot of the final component and keeps the dot and its case.
    // hasExtension compares without regard to case. A dot in a folder name is ignored, and a
    // hidden name such as ".gz" counts as an extension.
    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("isGz");
        QTest::newRow("plain") << "a.gz"
                               << ".gz" << true;
        QTest::newRow("upper case") << "A.GZ"
                                    << ".GZ" << true;
        QTest::newRow("double") << "a.tar.gz"
                                << ".gz" << true;
        QTest::newRow("other") << "a.tgz"
                               << ".tgz" << false;
        QTest::newRow("none") << "Makefile"
                              << "" << false;
        QTest::newRow("dot in folder") << "/x.gz/file"
                                       << "" << false;
        QTest::newRow("hidden file") << "/home/u/.gz"
                                     << ".gz" << true;
        QTest::newRow("trailing dot") << "a."
                                      << "." << false;
    }

    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, isGz);
        QCOMPARE(fileExtension(name), extension);
        QCOMPARE(hasExtension(name, QStringLiteral(".gz")), isGz);
    }

    // A separator is added only when the first part does not already end in one, so "/" and "a"
    // give "/a".
    void joinPath()
    {
        QCOMPARE(bc::joinPath(QStringLiteral("/tmp"), QStringLiteral("a")),
                 QStringLiteral("/tmp/a"));
        QCOMPARE(bc::joinPath(QStringLiteral("/tmp/"), QStringLiteral("a")),
                 QStringLiteral("/tmp/a"));
        QCOMPARE(bc::joinPath(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
    }

    // TMPDIR is restored before the comparison, so a failed check cannot leave it changed; isNull
    // tells an unset variable from an empty one.
    void systemTempPathEndsWithSeparator()
    {
        QTemporaryDir dir;
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        const QString temp = systemTempPath();
        if (old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
        QCOMPARE(temp, dir.path() + u'/');
    }

    void uniqueTempNames()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tmp_view/deeper"));
        // Eight letters or digits, then the extension from the "1.lst" template.
        static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{8}\\.lst$"));
        QSet<QString> seen;
        // Across 200 calls every name must be new, and the file itself must not exist yet.
        for (int i = 0; i < 200; ++i) {
            const QString name = makeUniqueTempName(QStringLiteral("1.lst"), folder);
            QCOMPARE(QFileInfo(name).absolutePath(), folder);
            QVERIFY2(shape.match(QFileInfo(name).fileName()).hasMatch(), qPrintable(name));
            QVERIFY(!QFileInfo::exists(name)); // the file itself is not created
            seen.insert(name);
        }
        // The nested folder "Tmp_view/deeper" is created even though no file is.
        QVERIFY(QFileInfo(folder).isDir()); // the folder is
        QCOMPARE(seen.size(), 200);
        // A trailing separator on the folder does not lead to "//" in the result, and the ".txt"
        // extension is kept.
        const QString txt = makeUniqueTempName(QStringLiteral("1.txt"), folder + u'/');
        QVERIFY(txt.endsWith(QStringLiteral(".txt")));
        QVERIFY(!txt.contains(QStringLiteral("//")));
    }

    // Indexes 0 to 3 name units; anything outside that range gives an empty string.
    void sizeUnits_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "bytes";
        QTest::newRow("1") << 1 << "KB";
        QTest::newRow("2") << 2 << "MB";
        QTest::newRow("3") << 3 << "GB";
        QTest::newRow("4") << 4 << "";
        QTest::newRow("-1") << -1 << "";
    }

    void sizeUnits()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(sizeUnitName(index), name);
    }

    void fileTimes_data()
    {
        QTest::addColumn<quint64>("fileTime");
        QTest::addColumn<QDateTime>("utc");
        // 100-ns units since 1601-01-01.
        QTest::newRow("1601") << quint64(0) << QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
        // 116444736000000000 is 11644473600 seconds, the gap between 1601 and 1970, times 10^7
        // units per second.
        QTest::newRow("unix epoch")
            << quint64(116444736000000000ULL) << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
        // 1719835200 seconds after 1970 is 2024-07-01 12:00 UTC; the extra 1234567 units are
        // 123.4567 ms, truncated to 123 ms.
        QTest::newRow("summer 2024, sub-ms units dropped")
            << quint64(116444736000000000ULL + 1719835200ULL * 10000000ULL + 1234567ULL)
            << QDateTime(QDate(2024, 7, 1), QTime(12, 0, 0, 123), Qt::UTC);
    }

    void fileTimes()
    {
        QFETCH(quint64, fileTime);
        QFETCH(QDateTime, utc);
        // Mode 0 reads the count as UTC.
        QCOMPARE(fileTimeToDateTimeEx(fileTime, 0), utc);
        // Mode 1 keeps the same instant but expresses it in local time.
        const QDateTime local = fileTimeToDateTimeEx(fileTime, 1);
        QCOMPARE(local.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
        // Local to universal: the wall clock of the count is read as local time.
        const QDateTime fromLocal = fileTimeToDateTimeEx(fileTime, -1);
        // Mode -1 treats the count's wall clock as local time and converts that to UTC.
        QCOMPARE(fromLocal, QDateTime(utc.date(), utc.time(), Qt::LocalTime).toUTC());
        // The way back keeps whole milliseconds only: 10000 units are 1 ms, so ...1234567 returns
        // as ...1230000.
        QCOMPARE(dateTimeToFileTime(utc), fileTime - fileTime % 10000);
    }

    void localOffsetsApply()
    {
        // 2024-07-01 12:00 UTC is 14:00 in Berlin (summer time), 2024-01-01 12:00 is 13:00.
        const quint64 july = 116444736000000000ULL + 1719835200ULL * 10000000ULL;
        const quint64 january = 116444736000000000ULL + 1704110400ULL * 10000000ULL;
        QCOMPARE(fileTimeToDateTimeEx(july, 1).time(), QTime(14, 0));
        QCOMPARE(fileTimeToDateTimeEx(january, 1).time(), QTime(13, 0));
        // With mode -1, 12:00 read as Berlin summer time is 10:00 UTC.
        QCOMPARE(fileTimeToDateTimeEx(july, -1).time(), QTime(10, 0));
    }

    void fileTimeOutOfRange()
    {
        // The largest count gives an invalid date-time, and the text form of it is empty.
        QVERIFY(!fileTimeToDateTimeEx(0xFFFFFFFFFFFFFFFFULL, 0).isValid());
        QCOMPARE(fileTimeToLocalText(0xFFFFFFFFFFFFFFFFULL), QString());
        // An invalid date-time and dates before 1601 both map to 0.
        QCOMPARE(dateTimeToFileTime(QDateTime()), quint64(0));
        QCOMPARE(dateTimeToFileTime(QDateTime(QDate(1500, 1, 1), QTime(0, 0), Qt::UTC)),
                 quint64(0));
    }

    void localTextDropsMidnight()
    {
        const QLocale locale;
        // 2024-01-01 23:00 UTC is local midnight of 2024-01-02 in Berlin.
        const quint64 midnight = 116444736000000000ULL + 1704150000ULL * 10000000ULL;
        // At exact local midnight only the short date is shown.
        QCOMPARE(fileTimeToLocalText(midnight),
                 locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat));
        // 61 seconds later, at 00:01:01, the long-format time is appended after a space.
        const quint64 later = midnight + 61ULL * 10000000ULL;
        QCOMPARE(fileTimeToLocalText(later),
                 locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat) + u' ' +
                     locale.toString(QTime(0, 1, 1), QLocale::LongFormat));
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four") << "1.2.3.4"
                              << "1.2.3.4";
        QTest::newRow("two") << "1.2"
                             << "1.2.0.0";
        QTest::newRow("empty tweak") << "0.1.0."
                                     << "0.1.0.0";
        QTest::newRow("not numbers") << "1.x"
                                     << "0.0.0.0";
        QTest::newRow("empty") << ""
                               << "0.0.0.0";
        QTest::newRow("five") << "1.2.3.4.5"
                              << "0.0.0.0";
    }

    void versionText()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(versionTextOf(version), expected);
    }

    void ownVersionIsTheBuildVersion()
    {
        QCOMPARE(fileVersionText(), versionTextOf(QStringLiteral(BC_VERSION_STRING)));
        QVERIFY(fileVersionText() != QStringLiteral("0.0.0.0"));
    }
};

// Runs without a GUI application object, and the .moc include supplies the Q_OBJECT code for this
// class.
QTEST_GUILESS_MAIN(TestPathHelpers)
#include "test_path_helpers.moc"
