/*
 * Tests styleEntryIndex, which maps the active style name to an entry in a list where entry 0 is
 * the plain choice and the skins follow from entry 1. An empty name picks 0 and a name matching no
 * skin gives -1. An exact name is preferred over a partial, case-sensitive match, and among
 * partial matches the last one is taken.
 */
#include "core/settings/style_choice.h"

#include <QtTest>

using namespace bc;

class TestStyleChoice : public QObject
{
    Q_OBJECT
private slots:
    void entryOfActiveStyle_data()
    {
        QTest::addColumn<QStringList>("skins");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("entry");
        const QStringList three{QStringLiteral("Daylight"), QStringLiteral("Midnight"),
                                QStringLiteral("Graphite")};
        QTest::newRow("no style: plain entry") << three << QString() << 0;
        QTest::newRow("first skin") << three << QStringLiteral("Daylight") << 1;
        QTest::newRow("last skin") << three << QStringLiteral("Graphite") << 3;
        QTest::newRow("unknown style: no entry") << three << QStringLiteral("Sepia") << -1;
        QTest::newRow("no skins at all") << QStringList() << QStringLiteral("Midnight") << -1;
        QTest::newRow("exact name beats a longer one after it")
            << QStringList{QStringLiteral("Blue"), QStringLiteral("Blue Dark")}
            << QStringLiteral("Blue") << 1;
        // "Vista" is part of both Air Vista and Deep Vista, and the later one, at entry 3, wins.
        QTest::newRow("part of a name: the last such skin")
            << QStringList{QStringLiteral("Air Vista"), QStringLiteral("Night"),
                           QStringLiteral("Deep Vista")}
            << QStringLiteral("Vista") << 3;
        QTest::newRow("part of a name, case differs: no entry")
            << three << QStringLiteral("NIGHT") << -1;
    }
    void entryOfActiveStyle()
    {
        QFETCH(QStringList, skins);
        QFETCH(QString, active);
        QFETCH(int, entry);
        QCOMPARE(styleEntryIndex(skins, active), entry);
    }
};

// No application object is needed because styleEntryIndex depends only on its two arguments.
QTEST_APPLESS_MAIN(TestStyleChoice)
#include "test_style_choice.moc"
