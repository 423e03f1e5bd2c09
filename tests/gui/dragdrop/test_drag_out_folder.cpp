// The pieces of drag and drop that need no window: the threshold, the drag folder and its
// placeholders, dropped paths, and the file list that is made only when asked for.
#include "gui/dragdrop/deferred_file_mime_data.h"
#include "gui/dragdrop/drag_out_folder.h"
#include "gui/dragdrop/dropped_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace bc;

namespace {

// Builds owned ViewRow items from name and folder-flag pairs, keeping their order.
OwningList<ViewRow> rows(const QList<QPair<QString, bool>> &entries)
{
    OwningList<ViewRow> list;
    for (const auto &[name, isFolder] : entries) {
        auto row = std::make_unique<ViewRow>();
        row->name = name;
        row->isFolder = isFolder;
        list.push_back(std::move(row));
    }
    return list;
}

// Every entry below root, relative, folders ending in "/".
QStringList entriesBelow(const QString &root)
{
    QStringList names;
    // Hidden entries are included so that nothing created below root escapes the checks.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A trailing "/" marks each folder, so an empty folder still shows up as an entry.
        names << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    // Sorted so the comparisons do not depend on the order of the directory walk.
    names.sort();
    return names;
}

} // namespace

class TestDragOutFolder : public QObject
{
    Q_OBJECT
private slots:
    void threshold_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("starts");
        QTest::newRow("4 right") << QPoint(104, 100) << false;
        // (96,96) is 4 on each axis: 8 by Manhattan length and about 5.7 by distance. It still
        // does not start, so each axis is compared with 5 on its own.
        QTest::newRow("4 up and 4 left") << QPoint(96, 96) << false;
        QTest::newRow("5 right") << QPoint(105, 100) << true;
        QTest::newRow("5 left") << QPoint(95, 100) << true;
        QTest::newRow("5 down") << QPoint(100, 105) << true;
        QTest::newRow("5 up") << QPoint(100, 95) << true;
    }
    void threshold()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, starts);
        QCOMPARE(crossesDragThreshold(QPoint(100, 100), to), starts);
    }

    void dragFolderIsNewAndPrivate()
    {
        QTemporaryDir dir;
        // working does not exist yet. The results show createDragFolder makes it.
        const QString working = dir.filePath(QStringLiteral("work"));
        const QString first = createDragFolder(working);
        const QString second = createDragFolder(working);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Two calls give two different folders.
        QVERIFY(first != second);
        QVERIFY(QRegularExpression(QStringLiteral("^Tmp\\$\\d{1,5}$"))
                    .match(QFileInfo(first).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(first).absolutePath(), working);
        // 0x0077 covers the group and other permission bits of QFileDevice, so none of them may be
        // set.
        QCOMPARE(QFile::permissions(first) & 0x0077, QFileDevice::Permissions());
        QVERIFY(QDir(first).isEmpty());
    }

    void placeholdersOfEntriesSitBelowTheInnerFolder()
    {
        QTemporaryDir dir;
        const QString drag = dir.filePath(QStringLiteral("Tmp$1"));
        DragPlaceholders placeholders;
        QVERIFY(entryPlaceholders(drag, QStringLiteral(" docs/ "),
                                  rows({{"docs/a.txt", false}, {"docs/img/*", true}}),
                                  &placeholders));
        QCOMPARE(placeholders.folder, drag + QStringLiteral("/docs"));
        QCOMPARE(placeholders.paths, (QStringList{drag + "/docs/a.txt", drag + "/docs/img"}));
        QCOMPARE(entriesBelow(drag), (QStringList{"docs/", "docs/a.txt", "docs/img/"}));
        // File placeholders are empty files, and folder placeholders are empty folders.
        QCOMPARE(QFileInfo(drag + "/docs/a.txt").size(), 0);
    }

    void placeholdersThatWouldLeaveTheDragFolderAreRefused_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("name");
        QTest::newRow("parent in the folder") << "docs/../.."
                                              << "a.txt";
        QTest::newRow("parent entry") << ""
                                      << "..";
        QTest::newRow("dot entry") << ""
                                   << ".";
        QTest::newRow("new line") << ""
                                  << "a\nb.txt";
        QTest::newRow("carriage return in the folder") << "x\ry"
                                                       << "a.txt";
    }
    void placeholdersThatWouldLeaveTheDragFolderAreRefused()
    {
        QFETCH(QString, inner);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Nested two levels deep, so "docs/../.." would land inside the temporary folder, where
        // the check below would find it.
        const QString drag = dir.filePath(QStringLiteral("a/b/Tmp$1"));
        QVERIFY(QDir().mkpath(drag));
        DragPlaceholders placeholders;
        QVERIFY(!entryPlaceholders(drag, inner, rows({{name, false}}), &placeholders));
        // A refusal creates nothing anywhere below the temporary folder, not even a partial docs
        // folder.
        QCOMPARE(entriesBelow(dir.path()), (QStringList{"a/", "a/b/", "a/b/Tmp$1/"}));
    }

    void archiveArrivesAsAFolderNamedAfterIt()
    {
        QTemporaryDir dir;
        const DragPlaceholders placeholders =
            archivePlaceholder(dir.path(), QStringLiteral("/somewhere/report.tar.gz"));
        // Only the last suffix is removed: report.tar.gz becomes report.tar.
        QCOMPARE(placeholders.paths, QStringList{dir.filePath(QStringLiteral("report.tar"))});
        QVERIFY(QFileInfo(placeholders.paths.first()).isDir());
    }

    void droppedPaths()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub/inner"))));
        // Opening for writing creates an empty file.
        QFile(a).open(QIODevice::WriteOnly);
        const QString bad = dir.filePath(QStringLiteral("evil\nname"));
        QFile(bad).open(QIODevice::WriteOnly);
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("sub")), dir.filePath(QStringLiteral("link"))));
        const QStringList paths{a,
                                dir.filePath(QStringLiteral("sub")),
                                bad,
                                dir.filePath(QStringLiteral("missing")),
                                dir.filePath(QStringLiteral("sub/inner")),
                                dir.filePath(QStringLiteral("link"))};
        const DroppedFiles dropped = droppedFilesFromPaths(paths);
        // The base folder is the parent of the first path.
        QCOMPARE(dropped.baseFolder, QDir::cleanPath(dir.path()));
        QStringList names;
        for (const auto &row : dropped.rows)
            names << row->name + (row->isFolder ? "/" : "");
        // A link is added as the link, never as the folder it points to.
        QCOMPARE(names, (QStringList{"a.txt", "sub/", "link"}));
        // Skipped are the name with a newline, the missing path, and sub/inner, whose parent
        // differs from the base folder. They are kept in input order.
        QCOMPARE(dropped.skipped, (QStringList{bad, dir.filePath(QStringLiteral("missing")),
                                               dir.filePath(QStringLiteral("sub/inner"))}));
    }

    void fileListIsMadeOnlyWhenAskedFor()
    {
        int runs = 0;
        DeferredFileMimeData mime({QStringLiteral("/t/Tmp$1/a b.txt"), QStringLiteral("/t/x")},
                                  [&runs] {
                                      ++runs;
                                      return true;
                                  });
        // What a target checks while the pointer moves does not extract.
        QVERIFY(mime.hasUrls());
        // hasUrls() and formats() answer from the stored paths without running the preparation.
        QCOMPARE(mime.formats(), QStringList{"text/uri-list"});
        QCOMPARE(runs, 0);
        QCOMPARE(mime.urls(), (QList<QUrl>{QUrl::fromLocalFile("/t/Tmp$1/a b.txt"),
                                           QUrl::fromLocalFile("/t/x")}));
        QCOMPARE(mime.data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///t/Tmp$1/a%20b.txt\r\nfile:///t/x\r\n"));
        QCOMPARE(runs, 1);
    }

    void failedOrCancelledListGivesNothing_data()
    {
        QTest::addColumn<bool>("prepares");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("runs");
        // A failed preparation runs once and gives no list. A cancel before any request means it
        // never runs.
        QTest::newRow("extraction failed") << false << false << 1;
        QTest::newRow("cancelled") << true << true << 0;
    }
    void failedOrCancelledListGivesNothing()
    {
        QFETCH(bool, prepares);
        QFETCH(bool, cancelled);
        QFETCH(int, runs);
        int ran = 0;
        DeferredFileMimeData mime({QStringLiteral("/t/a")}, [&] {
            ++ran;
            return prepares;
        });
        if (cancelled)
            mime.cancel();
        QVERIFY(mime.urls().isEmpty());
        QVERIFY(mime.data(QStringLiteral("text/uri-list")).isEmpty());
        QCOMPARE(ran, runs);
    }
};

// No widgets are needed here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestDragOutFolder)
#include "test_drag_out_folder.moc"
