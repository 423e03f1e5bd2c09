/*
 * Checks how FolderView lists a real folder and how rows are put in order. fillFromFileSystem
 * fills the view from a directory and a shared FileTypeCache, sort or sortRows orders the rows,
 * and row, rowOfId and filesFlat read them back. The cache hands out one FileType per extension
 * plus a folder type, so its size counts distinct extensions and not files. The natural comparison
 * and the mapping from header clicks to sort orders are tested on their own, without a view.
 */
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/lookup3.h"
#include "core/browse/natural_order.h"
#include "core/browse/sort_order.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace bc;

namespace {

// Builds a row the way a listing does. Folders get size -1 and the cache's folder type, whatever
// size is passed. Files get the type the cache looks up from their name.
std::unique_ptr<ViewRow> makeRow(const QString &name, bool folder, qint64 size,
                                 const QDateTime &date, FileTypeCache &types)
{
    auto r = std::make_unique<ViewRow>();
    r->name = name;
    r->isFolder = folder;
    r->size = folder ? -1 : size;
    r->date = date;
    r->fileType = folder ? types.folderType() : types.getFileType(name);
    return r;
}

QStringList names(const OwningList<ViewRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r->name;
    return out;
}

} // namespace

class TestFolderView : public QObject
{
    Q_OBJECT
private slots:
    void listsFileSystemFolderWithIds()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Docs")));
        QFile f(dir.filePath(QStringLiteral(".hidden.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
        f.close();

        FileTypeCache types;
        FolderView v;
        QVERIFY(v.fillFromFileSystem(dir.path(), types));
        v.sort(ViewSortOrder::NameA);
        // Docs comes before .hidden.txt even though '.' sorts before letters in plain character
        // order.
        QCOMPARE(names(v.filesFlat()), QStringList({QStringLiteral(".."), QStringLiteral("Docs"),
                                                    QStringLiteral(".hidden.txt")}));
        // A folder's id is the hash of its name with '~' appended, and a file's id is the hash of
        // the bare name, so one name as folder and as file gives two different ids.
        QCOMPARE(v.row(1)->id, hashUtf16(QStringLiteral("Docs~")));
        QCOMPARE(v.row(2)->id, hashUtf16(QStringLiteral(".hidden.txt")));
        QCOMPARE(v.row(2)->size, 5);
        // A name with a second dot still yields an extension: '.hidden.txt' gives TXT,
        // upper-cased.
        QCOMPARE(v.row(2)->fileType->extension, QByteArray("TXT"));
        QCOMPARE(v.row(1)->size, -1);
        QVERIFY(v.row(2)->date.isValid());
        // rowOfId finds Docs at row 1 only through the folder id. The file id of the same name
        // matches no row and gives -1.
        QCOMPARE(v.rowOfId(fileSystemRowId(QStringLiteral("Docs"), true)), 1);
        QCOMPARE(v.rowOfId(fileSystemRowId(QStringLiteral("Docs"), false)), -1);
    }

    void rootHasNoParentRow()
    {
        FileTypeCache types;
        FolderView v;
        // Listing '/' succeeds, and the root, having no parent, gets no '..' row. rowCount > 0
        // only asks that something was listed.
        QVERIFY(v.fillFromFileSystem(QStringLiteral("/"), types));
        QVERIFY(v.rowCount() > 0);
        QVERIFY(!names(v.filesFlat()).contains(QStringLiteral("..")));
    }

    // The user must always have a way up from a folder that vanished or cannot be read.
    void unreadableOrMissingFolderKeepsOnlyTheWayUp()
    {
        FileTypeCache types;
        FolderView v;
        QTemporaryDir dir;
        // A missing path makes fillFromFileSystem return false, but the view is not left empty. It
        // holds one '..' folder row with the folder type, and its id is the one fileSystemRowId
        // gives a listed '..'.
        QVERIFY(!v.fillFromFileSystem(dir.filePath(QStringLiteral("gone")), types));
        QCOMPARE(names(v.filesFlat()), QStringList{".."});
        QVERIFY(v.row(0)->isFolder);
        QCOMPARE(v.row(0)->fileType, types.folderType());
        QCOMPARE(v.rowOfId(fileSystemRowId(QStringLiteral(".."), true)), 0);
        if (geteuid() != 0) { // root reads every folder
            QDir(dir.path()).mkdir(QStringLiteral("locked"));
            // An empty permission set takes away read and search rights, so the folder cannot be
            // opened. The same view is refilled, and its earlier rows are replaced by the lone
            // '..'.
            QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                                  QFileDevice::Permissions());
            QVERIFY(!v.fillFromFileSystem(dir.filePath(QStringLiteral("locked")), types));
            QCOMPARE(names(v.filesFlat()), QStringList{".."});
        }
    }

    void oddNamesAndDanglingLinksAreListed()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        // The name is built as raw bytes and created through ::open, so those bytes reach the file
        // system as they are, without passing through a QString.
        const QByteArray invalid = base + "/bad-\xff\xfe-name";
        const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The link's target does not exist, so anything that follows the link fails. The entry
        // must be listed anyway.
        QVERIFY(::symlink("/nonexistent/target", (base + "/dangling").constData()) == 0);
        // 255 characters, the usual longest single name on Linux file systems.
        const QString longName(255, QChar(u'n'));
        QFile longFile(dir.filePath(longName));
        QVERIFY(longFile.open(QIODevice::WriteOnly));
        longFile.close();

        FileTypeCache types;
        FolderView v;
        QVERIFY(v.fillFromFileSystem(dir.path(), types));
        QCOMPARE(v.rowCount(), 4); // "..", the invalid name, the link, the long name
        QVERIFY(names(v.filesFlat()).contains(longName));
        QVERIFY(names(v.filesFlat()).contains(QStringLiteral("dangling")));
    }

    void listsAHundredThousandFiles()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path()) + '/';
        constexpr int count = 100000;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = base + "f" + QByteArray::number(i) + ".dat";
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        FileTypeCache types;
        FolderView v;
        QVERIFY(v.fillFromFileSystem(dir.path(), types));
        // The count of files plus the '..' row.
        QCOMPARE(v.rowCount(), count + 1);
        v.sort(ViewSortOrder::NameA);
        QCOMPARE(v.row(0)->name, QStringLiteral(".."));
        // Natural order ranks digit runs by value. f0 to f9 fill rows 1 to 10, so f10 lands at row
        // 11 instead of right after f1, where plain text order would put it.
        QCOMPARE(v.row(1)->name, QStringLiteral("f0.dat"));
        QCOMPARE(v.row(2)->name, QStringLiteral("f1.dat"));
        QCOMPARE(v.row(11)->name, QStringLiteral("f10.dat"));
        // Row count holds the last file because row 0 is '..'.
        QCOMPARE(v.row(count)->name, QStringLiteral("f99999.dat"));
        QCOMPARE(types.size(), 2); // the folder type and DAT
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("digits by value") << "file2"
                                         << "File10" << -1;
        QTest::newRow("case ignored") << "File1"
                                      << "file1" << 0;
        QTest::newRow("leading zeros") << "a007"
                                       << "a7" << 0;
        // Both numbers exceed 2^64 (about 1.8e19), so they cannot be compared by parsing into a
        // 64-bit integer. Here 20 digits against 21 decides.
        QTest::newRow("long numbers") << "v99999999999999999999"
                                      << "v100000000000000000000" << -1;
        QTest::newRow("number before letter") << "1x"
                                              << "ax" << -1;
        QTest::newRow("prefix first") << "abc"
                                      << "abcd" << -1;
        // Case folding covers non-ASCII letters: Ü and ü compare equal, so 2 against 10 decides.
        QTest::newRow("non-ascii case") << "Über2"
                                        << "über10" << -1;
    }
    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = naturalCompare(a, b);
        // (c > 0) - (c < 0) turns any result into -1, 0 or 1, so only the sign is tested.
        // Comparing b with a checks that swapping the arguments flips the sign.
        QCOMPARE((c > 0) - (c < 0), sign);
        const int r = naturalCompare(b, a);
        QCOMPARE((r > 0) - (r < 0), -sign);
    }

    void sortOrders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // In every order '..' stays first whatever its key. All other rows, the folder 'dir'
        // included, move by the chosen key alone, so each descending list is its ascending list
        // reversed after '..'.
        QTest::newRow("NameA") << int(ViewSortOrder::NameA)
                               << QStringList{"..",    "dir",    "empty",     "File1",
                                              "file2", "file10", "movie.mkv", "notes.txt"};
        QTest::newRow("NameD") << int(ViewSortOrder::NameD)
                               << QStringList{"..",    "notes.txt", "movie.mkv", "file10",
                                              "file2", "File1",     "empty",     "dir"};
        QTest::newRow("SizeA") << int(ViewSortOrder::SizeA)
                               << QStringList{"..",    "dir",    "empty",     "File1",
                                              "file2", "file10", "notes.txt", "movie.mkv"};
        QTest::newRow("SizeD") << int(ViewSortOrder::SizeD)
                               << QStringList{"..",    "movie.mkv", "notes.txt", "file10",
                                              "file2", "File1",     "empty",     "dir"};
        // '..' is the newest row at t0 + 9 s, yet DateA still puts it first.
        QTest::newRow("DateA") << int(ViewSortOrder::DateA)
                               << QStringList{"..",        "file10",    "file2", "File1",
                                              "movie.mkv", "notes.txt", "empty", "dir"};
        QTest::newRow("DateD") << int(ViewSortOrder::DateD)
                               << QStringList{"..",        "dir",   "empty", "notes.txt",
                                              "movie.mkv", "File1", "file2", "file10"};
    }
    void sortOrders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        FileTypeCache types;
        const QDateTime t0(QDate(2024, 1, 1), QTime(12, 0));
        OwningList<ViewRow> rows;
        // Sizes of 3 GB and 5 GB need all 64 bits; the folder (-1) sorts before size 0.
        rows.push_back(makeRow("notes.txt", false, 3000000000LL, t0.addSecs(5), types));
        rows.push_back(makeRow("file10", false, 300, t0.addSecs(1), types));
        rows.push_back(makeRow("movie.mkv", false, 5000000000LL, t0.addSecs(4), types));
        rows.push_back(makeRow("dir", true, 0, t0.addSecs(7), types));
        rows.push_back(makeRow("File1", false, 100, t0.addSecs(3), types));
        rows.push_back(makeRow("empty", false, 0, t0.addSecs(6), types));
        rows.push_back(makeRow("..", true, 0, t0.addSecs(9), types));
        rows.push_back(makeRow("file2", false, 200, t0.addSecs(2), types));
        sortRows(rows, ViewSortOrder(order));
        QCOMPARE(names(rows), expected);
    }

    void typeOrderKeepsParentFirst()
    {
        FileTypeCache types;
        OwningList<ViewRow> rows;
        rows.push_back(makeRow("b.zip", false, 1, {}, types));
        rows.push_back(makeRow("a.7z", false, 1, {}, types));
        rows.push_back(makeRow("..", true, 0, {}, types));
        rows.push_back(makeRow("c.txt", false, 1, {}, types));
        sortRows(rows, ViewSortOrder::TypeA);
        // TypeA orders by extension, 7Z before TXT before ZIP, not by name. TypeD reverses that,
        // and '..' stays first in both.
        QCOMPARE(names(rows), (QStringList{"..", "a.7z", "c.txt", "b.zip"}));
        sortRows(rows, ViewSortOrder::TypeD);
        QCOMPARE(names(rows), (QStringList{"..", "b.zip", "c.txt", "a.7z"}));
    }

    void headerClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        // Columns 0 to 3 are name, size, type and date. A first click on name or type starts
        // ascending, and on size or date starts descending. Clicking the column already sorted
        // flips its direction.
        QTest::newRow("name first") << 0 << int(ViewSortOrder::SizeA) << int(ViewSortOrder::NameA);
        QTest::newRow("name again") << 0 << int(ViewSortOrder::NameA) << int(ViewSortOrder::NameD);
        QTest::newRow("size first") << 1 << int(ViewSortOrder::NameA) << int(ViewSortOrder::SizeD);
        QTest::newRow("size again") << 1 << int(ViewSortOrder::SizeD) << int(ViewSortOrder::SizeA);
        QTest::newRow("type first") << 2 << int(ViewSortOrder::NameA) << int(ViewSortOrder::TypeA);
        QTest::newRow("date first") << 3 << int(ViewSortOrder::NameA) << int(ViewSortOrder::DateD);
        QTest::newRow("date again") << 3 << int(ViewSortOrder::DateD) << int(ViewSortOrder::DateA);
    }
    void headerClicks()
    {
        QFETCH(int, column);
        QFETCH(int, current);
        QFETCH(int, next);
        QCOMPARE(int(sortOrderForColumnClick(column, ViewSortOrder(current))), next);
    }
};

QTEST_GUILESS_MAIN(TestFolderView)
#include "test_folder_view.moc"
