/*
 * Checks the planning helpers behind an add to an archive through table-driven QtTest slots, where
 * each *_data slot fills rows that its matching slot runs once per row. The helpers cover three
 * jobs: turning an archive path into the target path for a chosen type, and joining and
 * normalising disk paths and in-archive names. They also cover judging whether an entry's date is
 * newer than the archived one, and expanding selected folders into the files below them. Only the
 * expansion test touches the disk: it writes kTree and an empty folder into an isolated
 * environment before calling expandFoldersToFiles.
 */
#include "common/isolated_environment.h"
#include "common/tree_fixture.h"
#include "core/engine/sevenzip/workers/add_plan.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <QtTest>

using namespace bc;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

// A selection row as the tables state it: a name relative to the source folder, and whether the
// window shows it as a folder.
struct Row
{
    QString name;
    bool isFolder = false;
};

// Every entry gets size 17 and one fixed UTC date. That lets expandFoldersToFiles tell rows copied
// from the selection (size 17, valid date) from rows the expansion created (size -1, no date).
OwningList<ViewRow> listOf(const QList<Row> &rows)
{
    OwningList<ViewRow> list;
    for (const Row &row : rows) {
        auto entry = std::make_unique<ViewRow>();
        entry->name = row.name;
        entry->isFolder = row.isFolder;
        entry->size = 17;
        entry->date = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
        list.push_back(std::move(entry));
    }
    return list;
}

// Flattens a list into comparable strings, wrapping folders in brackets. For example, a folder
// named gone becomes "[gone]", while the file docs/a.txt stays as it is.
QStringList describe(const OwningList<ViewRow> &list)
{
    QStringList out;
    for (const auto &entry : list)
        out << (entry->isFolder ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(entry->name);
    return out;
}

// documents starts with the same letters as docs, so expanding docs must not pick up
// documents/c.txt. The .hidden file and the nested sub folder check hidden files and depth.
const Tree kTree{{"top.txt", "top"},
                 {"docs/a.txt", "a"},
                 {"docs/.hidden", "h"},
                 {"docs/sub/b.txt", "b"},
                 {"documents/c.txt", "c"}};

} // namespace

class TestAddPlan : public QObject
{
    Q_OBJECT
private slots:
    // The rows expect only the last extension of the file name to be replaced by the trimmed type;
    // a name without one gets it appended. Dots in folder names and the leading dot of a hidden
    // name are not extensions, e.g. /d/x.tar.gz with gzip gives /d/x.tar.gzip.
    void targetArchivePath_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other extension") << "/d/x.zip"
                                         << "7z"
                                         << "/d/x.7z";
        QTest::newRow("no extension") << "/d/x"
                                      << "7z"
                                      << "/d/x.7z";
        QTest::newRow("dot in a folder name") << "/d.e/x"
                                              << "tar"
                                              << "/d.e/x.tar";
        QTest::newRow("last extension only") << "/d/x.tar.gz"
                                             << "gzip"
                                             << "/d/x.tar.gzip";
        QTest::newRow("hidden name keeps its dot") << "/d/.notes"
                                                   << "7z"
                                                   << "/d/.notes.7z";
        QTest::newRow("type with blanks") << "/d/x.7z"
                                          << " zip "
                                          << "/d/x.zip";
        // Backslashes count as folder separators, so the dot in d.e is not taken as an extension,
        // and the backslashes stay in the result.
        QTest::newRow("backslash folders") << "C:\\d.e\\x.rar"
                                           << "7z"
                                           << "C:\\d.e\\x.7z";
    }
    void targetArchivePath()
    {
        QFETCH(QString, archive);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(LibraryAddThread::targetArchivePath(archive, type), expected);
    }

    // diskEntryPath must give one slash path, with backslashes and doubled slashes collapsed.
    // archiveEntryName must prefix the inner folder with no leading or trailing slash, and an
    // empty inner folder leaves the name alone.
    void entryNamesAndPaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("innerFolder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("diskPath");
        QTest::addColumn<QString>("archiveName");
        QTest::newRow("plain") << "/src"
                               << ""
                               << "a.txt"
                               << "/src/a.txt"
                               << "a.txt";
        QTest::newRow("inner folder") << "/src/"
                                      << "inner"
                                      << "a.txt"
                                      << "/src/a.txt"
                                      << "inner/a.txt";
        QTest::newRow("backslashes everywhere") << "/src\\"
                                                << "\\inner\\deep\\"
                                                << "x\\y.txt"
                                                << "/src/x/y.txt"
                                                << "inner/deep/x/y.txt";
        QTest::newRow("outer and double slashes") << "/src//"
                                                  << "/inner//"
                                                  << "//a//b"
                                                  << "/src/a/b"
                                                  << "inner/a/b";
        // A root folder must not double the slash: "/" joined with etc gives /etc.
        QTest::newRow("root folder") << "/"
                                     << ""
                                     << "etc"
                                     << "/etc"
                                     << "etc";
    }
    void entryNamesAndPaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, innerFolder);
        QFETCH(QString, name);
        QFETCH(QString, diskPath);
        QFETCH(QString, archiveName);
        QCOMPARE(diskEntryPath(folder, name), diskPath);
        QCOMPARE(archiveEntryName(innerFolder, name), archiveName);
    }

    void newerThanArchived_data()
    {
        // base carries 200 ms, so adding 700 ms stays inside the same second. The rows expect
        // whole-second comparison and treat the same instant in another time zone as equal.
        const QDateTime base(QDate(2021, 3, 4), QTime(10, 0, 0, 200), Qt::UTC);
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("archived");
        QTest::addColumn<bool>("newer");
        QTest::newRow("a second later") << base.addSecs(1) << base << true;
        QTest::newRow("same second, later milliseconds") << base.addMSecs(700) << base << false;
        QTest::newRow("earlier") << base.addSecs(-60) << base << false;
        QTest::newRow("same time") << base << base << false;
        QTest::newRow("other time zone, same instant")
            << base.toTimeZone(QTimeZone("Europe/Moscow")) << base << false;
        // An invalid archived time makes any dated entry newer, while an entry without a date is
        // never newer.
        QTest::newRow("archive without time") << base << QDateTime() << true;
        QTest::newRow("entry without date") << QDateTime() << base << false;
    }
    void newerThanArchived()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, archived);
        QFETCH(bool, newer);
        QCOMPARE(isNewerThanArchived(date, archived), newer);
    }

    // A folder is replaced by the files below it in the listed order, hidden files included, and
    // the selection's own order is kept. An empty folder vanishes, and a missing one stays as a
    // folder entry.
    void expandFoldersToFiles_data()
    {
        QTest::addColumn<QList<Row>>("selection");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a file stays") << QList<Row>{{"top.txt", false}} << QStringList{"top.txt"};
        QTest::newRow("a folder becomes its files, hidden ones too, at any depth")
            << QList<Row>{{"docs", true}}
            << QStringList{"docs/.hidden", "docs/a.txt", "docs/sub/b.txt"};
        // A backslash folder name is accepted, and the names produced use forward slashes.
        QTest::newRow("a folder inside a folder, backslash name")
            << QList<Row>{{"docs\\sub", true}} << QStringList{"docs/sub/b.txt"};
        QTest::newRow("folders and files keep the selection's order")
            << QList<Row>{{"top.txt", false}, {"documents", true}, {"docs/a.txt", false}}
            << QStringList{"top.txt", "documents/c.txt", "docs/a.txt"};
        QTest::newRow("an empty folder gives nothing")
            << QList<Row>{{"empty", true}} << QStringList{};
        QTest::newRow("a folder that is gone stays, so the add can report it")
            << QList<Row>{{"gone", true}} << QStringList{"[gone]"};
    }
    void expandFoldersToFiles()
    {
        QFETCH(QList<Row>, selection);
        QFETCH(QStringList, expected);
        test::IsolatedEnvironment env;
        const QString root = env.filePath("src");
        QVERIFY(writeTree(root, kTree));
        // kTree holds only files, so the empty folder has to be made on its own.
        QVERIFY(QDir().mkpath(root + "/empty"));
        const OwningList<ViewRow> input = listOf(selection);
        // Each selection is expanded twice, with and without a trailing slash on the source
        // folder, and both runs must give the same list.
        for (const QString &folder : {root, root + "/"}) {
            const OwningList<ViewRow> files = bc::expandFoldersToFiles(input, folder);
            QCOMPARE(describe(files), expected);
            for (const auto &file : files) {
                // Entries that came from the selection keep what the window knew; the
                // new ones carry only a name.
                const bool fromSelection =
                    std::any_of(input.begin(), input.end(),
                                [&](const auto &in) { return in->name == file->name; });
                QCOMPARE(file->date.isValid(), fromSelection);
                QCOMPARE(file->size, fromSelection ? 17 : -1);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestAddPlan)
#include "test_add_plan.moc"
