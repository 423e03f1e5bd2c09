/*
 * Checks three path helpers for extraction destinations. One decides whether a typed destination
 * counts as a local absolute path. One proposes a folder named after the archive, and one keeps
 * that name when the user browses to another folder. All three are exercised purely as string
 * functions, without touching the file system.
 */
#include "core/engine/extract/extract_destination.h"

#include <QtTest>

using namespace bc;

class TestExtractDestination : public QObject
{
    Q_OBJECT
private slots:
    // Only a path beginning with a single "/" is accepted, after surrounding blanks and trailing
    // separators are trimmed. Blank, relative, share, URL and drive-letter forms are refused.
    void knownDrive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("local") << "/home/u/out" << true;
        QTest::newRow("blanks and trailing separators") << "  /home/u/out//  " << true;
        QTest::newRow("root") << "/" << true;
        QTest::newRow("empty") << "   " << false;
        QTest::newRow("relative") << "out/x" << false;
        QTest::newRow("share with slashes") << "//server/share/x" << false;
        QTest::newRow("share with backslashes") << "\\\\server\\share" << false;
        QTest::newRow("url") << "smb://server/share" << false;
        QTest::newRow("drive letter") << "C:\\out" << false;
    }

    void knownDrive()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(isExtractDestinationOnKnownDrive(typed), accepted);
    }

    // The archive's base name, with only its last extension removed, is joined to the folder; the
    // archive's own folder plays no part. A name that is nothing but an extension, like ".zip", is
    // kept whole.
    void proposedNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last extension only") << "/d"
                                             << "/d/a.tar.gz"
                                             << "/d/a.tar";
        QTest::newRow("folder with separator") << "/d/"
                                               << "a.7z"
                                               << "/d/a";
        QTest::newRow("no extension") << "/d"
                                      << "archive"
                                      << "/d/archive";
        QTest::newRow("dot name") << "/d"
                                  << ".zip"
                                  << "/d/.zip";
    }

    void proposedNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, archive);
        QFETCH(QString, expected);
        QCOMPARE(defaultExtractDestination(folder, archive), expected);
    }

    // The last name of the old destination, trailing blank trimmed, moves under the chosen folder:
    // "/d/a/ " gives "a", hence "/mnt/usb/a". Root gives "/x", without a doubled slash.
    void browseKeepsTheLastName()
    {
        QCOMPARE(destinationAfterBrowse(QStringLiteral("/mnt/usb/"), QStringLiteral("/d/a/ ")),
                 QStringLiteral("/mnt/usb/a"));
        QCOMPARE(destinationAfterBrowse(QStringLiteral("/"), QStringLiteral("/home/u/x")),
                 QStringLiteral("/x"));
    }
};

QTEST_GUILESS_MAIN(TestExtractDestination)
#include "test_extract_destination.moc"
