/*
 * Checks two rules for a file name in one table. ExtractedByConsole says whether the console
 * handles the name. LibraryExtractType, given the name and the shown and selection flags, says
 * whether the result is etSelectedJedi.
 */
#include "core/archive/extract/extract_kinds.h"

#include <QtTest>

using namespace bc;

class TestExtractKinds : public QObject
{
    Q_OBJECT
private slots:
    void engineAndSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("console");
        QTest::addColumn<bool>("selected");
        // Extensions match without regard to case: a.ARC and a.BZ2 are treated like lower-case
        // names.
        QTest::newRow("arc") << "a.ARC" << true << true << true << true;
        QTest::newRow("xz") << "a.tar.xz" << false << false << true << false;
        QTest::newRow("7z shown with selection") << "a.7z" << true << true << false << true;
        QTest::newRow("7z from the file system") << "a.7z" << false << true << false << false;
        QTest::newRow("7z without selection") << "a.7z" << true << false << false << false;
        QTest::newRow("gz is one stream") << "a.tar.gz" << true << true << false << false;
        QTest::newRow("bz2 is one stream") << "a.BZ2" << true << true << false << false;
        // Only the final extension decides, so a.xz.zip is handled like a zip and not like an xz.
        QTest::newRow("xz inside the name only") << "a.xz.zip" << true << true << false << true;
    }

    void engineAndSelection()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QFETCH(bool, selection);
        QFETCH(bool, console);
        QFETCH(bool, selected);
        QCOMPARE(ExtractedByConsole(name), console);
        // The 7z rows show that etSelectedJedi needs shown and selection together; the gz and bz2
        // rows never get it.
        QCOMPARE(LibraryExtractType(name, shown, selection) == TExtractTypeJedi::etSelectedJedi,
                 selected);
    }
};

QTEST_GUILESS_MAIN(TestExtractKinds)
#include "test_extract_kinds.moc"
