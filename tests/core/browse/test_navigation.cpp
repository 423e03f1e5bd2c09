/*
 * Checks the pieces behind folder navigation: the back history, file name masks, the list of
 * selected entries and the list file written from it, fitting a name into a column, and the folder
 * tree. Each test drives one free function or class directly, on bare rows, history steps or
 * temporary directories. fillFolderChildren fills one node's children, while fillDropDownTree and
 * initFolderTree build whole trees from captions, favorites, drives and a desktop path.
 */
#include "core/browse/back_history.h"
#include "core/browse/file_mask.h"
#include "core/browse/folder_tree_builder.h"
#include "core/browse/name_fit.h"
#include "core/browse/selection.h"

#include <QtTest>

using namespace bc;

namespace {

HistoryStep step(const QString &dir)
{
    return HistoryStep{true, dir, QStringLiteral("-")};
}

std::unique_ptr<ViewRow> row(const QString &name, bool folder)
{
    auto r = std::make_unique<ViewRow>();
    r->name = name;
    r->isFolder = folder;
    return r;
}

QStringList childPaths(const FolderNode &node)
{
    QStringList out;
    for (const auto &c : node.children)
        out << c->data.Path;
    return out;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void historyKeepsTenSteps()
    {
        BackHistory h;
        // Eleven pushes go into a history that holds ten. /d0 is dropped, at(0) is the oldest step
        // kept, and pop returns the newest first, from /d10 down to /d1.
        for (int i = 0; i < 11; ++i)
            h.push(step(QStringLiteral("/d%1").arg(i)));
        QCOMPARE(h.count(), 10);
        QCOMPARE(h.at(0).folder, QStringLiteral("/d1")); // the oldest was dropped
        QStringList back;
        while (!h.isEmpty())
            back << h.pop().folder;
        QCOMPARE(back.size(), 10);
        QCOMPARE(back.first(), QStringLiteral("/d10"));
        QCOMPARE(back.last(), QStringLiteral("/d1"));
    }

    void choosingAHistoryItemDropsItAndNewer()
    {
        BackHistory h;
        for (int i = 0; i < 5; ++i)
            h.push(step(QStringLiteral("/d%1").arg(i)));
        // takeFrom counts from the oldest step. Index 2 returns /d2 and removes it together with
        // /d3 and /d4, leaving /d0 and /d1.
        QCOMPARE(h.takeFrom(2).folder, QStringLiteral("/d2"));
        QCOMPARE(h.count(), 2);
        QCOMPARE(h.folders(), (QStringList{"/d0", "/d1"}));
    }

    void fileMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("match");
        // Matching ignores case, so *.txt matches notes.TXT and [ab]* matches Beta. The mask must
        // match the whole name, which is why notes.txt.gz fails *.txt.
        QTest::newRow("star ext") << "*.txt"
                                  << "notes.TXT" << true;
        QTest::newRow("star ext, other") << "*.txt"
                                         << "notes.txt.gz" << false;
        QTest::newRow("question") << "file?.c"
                                  << "file1.c" << true;
        QTest::newRow("question needs one") << "file?.c"
                                            << "file.c" << false;
        QTest::newRow("set") << "[ab]*"
                             << "Beta" << true;
        QTest::newRow("range") << "x[0-3].log"
                               << "x4.log" << false;
        QTest::newRow("negated set") << "[!a]*"
                                     << "apple" << false;
        // *.* matches even a name with no dot at all.
        QTest::newRow("all with dot") << "*.*"
                                      << "README" << true;
        // Spaces around the mask are trimmed.
        QTest::newRow("trimmed") << "  *.md  "
                                 << "a.md" << true;
        // + and ( ) match only themselves.
        QTest::newRow("regex chars literal") << "a+b(1).txt"
                                             << "a+b(1).txt" << true;
        // An unclosed [ makes this mask match nothing here.
        QTest::newRow("unbalanced bracket") << "[abc"
                                            << "a" << false;
    }
    void fileMasks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, name);
        QFETCH(bool, match);
        QCOMPARE(FileMask(mask).matches(name), match);
    }

    void selectedFileList_data()
    {
        QTest::addColumn<int>("selectCase");
        QTest::addColumn<bool>("addPath");
        QTest::addColumn<bool>("fsMode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all, archive") << int(SelectionFilter::FilesAndFolders) << false << false
                                      << QStringList{"docs/*", "a.txt"};
        QTest::newRow("all, file system") << int(SelectionFilter::FilesAndFolders) << false << true
                                          << QStringList{"docs", "a.txt"};
        QTest::newRow("files, with path")
            << int(SelectionFilter::OnlyFiles) << true << false << QStringList{"inner/dir/a.txt"};
        QTest::newRow("folders, with path") << int(SelectionFilter::OnlyFolders) << true << false
                                            << QStringList{"inner/dir/docs/*"};
    }
    void selectedFileList()
    {
        QFETCH(int, selectCase);
        QFETCH(bool, addPath);
        QFETCH(bool, fsMode);
        QFETCH(QStringList, names);
        auto up = row(QStringLiteral(".."), true);
        auto docs = row(QStringLiteral("docs"), true);
        auto file = row(QStringLiteral("a.txt"), false);
        const auto list =
            selectedEntries({up.get(), docs.get(), file.get()}, SelectionFilter(selectCase),
                            addPath, QStringLiteral(" inner/dir/ "), fsMode);
        QStringList got;
        for (const auto &r : list)
            got << r->name;
        QCOMPARE(got, names);
        QCOMPARE(docs->name, QStringLiteral("docs")); // the rows themselves are untouched
    }

    void listFileBytes()
    {
        QTemporaryDir dir;
        OwningList<ViewRow> rows;
        rows.push_back(row(QStringLiteral("a b.txt"), false));
        rows.push_back(row(QStringLiteral("Ünï/*"), true));
        const QString lst = dir.filePath(QStringLiteral("sub/x.lst"));
        // The list file goes into 'sub', which the test never creates, so makeListFile makes that
        // folder. It returns the @-argument that quotes the list's path.
        QCOMPARE(makeListFile(rows, QStringLiteral("/home/u/"), lst),
                 QStringLiteral("@\"") + lst + u'"');
        QFile f(lst);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The length is given explicitly because the literal contains zero bytes, where a plain
        // char pointer would end the array. 2 + 9*2 + 7*2 is 34 bytes.
        const QByteArray expected("\xff\xfe"
                                  "a\0 \0b\0.\0t\0x\0t\0\r\0\n\0"
                                  "\xdc\0n\0\xef\0/\0*\0\r\0\n\0",
                                  2 + 9 * 2 + 7 * 2);
        QCOMPARE(f.readAll(), expected);

        // In the root folder names carry their full path.
        const QString rootLst = dir.filePath(QStringLiteral("root.lst"));
        makeListFile(rows, QStringLiteral("/"), rootLst);
        QFile r(rootLst);
        QVERIFY(r.open(QIODevice::ReadOnly));
        // The first two bytes are skipped before the rest is read as UTF-16.
        QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t *>(r.readAll().constData() + 2))
                    .startsWith(QStringLiteral("/a b.txt\r\n/Ünï/*\r\n")));

        // Nothing selected: no file, but the argument all the same.
        const QString none = dir.filePath(QStringLiteral("none.lst"));
        QCOMPARE(makeListFile({}, QStringLiteral("/x"), none), QStringLiteral("@\"") + none + u'"');
        QVERIFY(!QFileInfo::exists(none));
    }

    void nameFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        // Every character is 10 wide here.
        QTest::newRow("fits") << "short.txt" << 90 << "short.txt";
        // At 10 per character, 'ave... .txt' is 11 characters and 110 wide, within 120. The name
        // is cut after a prefix, and '... ' and the extension are kept.
        QTest::newRow("keeps extension") << "averylongname.txt" << 120 << "ave... .txt";
        // Without an extension the result ends in '... ': 7 characters, 70 wide.
        QTest::newRow("no extension") << "averylongname" << 80 << "ave... ";
        // The kept extension alone makes the result 140 wide against 40, so the extension is kept
        // whole even when it overflows.
        QTest::newRow("nothing of the prefix fits")
            << "abcdefgh.extension" << 40 << "... .extension";
    }
    void nameFit()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(QString, shown);
        auto measure = [](const QString &s) { return int(s.size()) * 10; };
        QCOMPARE(fitNameToColumn(name, width, measure), shown);
    }

    void folderChildrenFollowTheStyle()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        for (const char *sub : {"Users/Public", "Users2", "Other", ".hidden"})
            QVERIFY(QDir(root).mkpath(QLatin1String(sub)));
        QFile file(root + QStringLiteral("/plain.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        FolderNode node;
        node.data.Path = root;
        const QString fragment = root + QStringLiteral("/Users");
        // With the first option set, only subfolders whose path begins with the fragment are
        // listed: Users and Users2, not Other or .hidden. The node returned is the last one
        // listed.
        FolderFillOptions rar{true, QStringLiteral("/proc")};
        FolderNode *r = fillFolderChildren(node, fragment, rar);
        QCOMPARE(childPaths(node), (QStringList{root + "/Users", root + "/Users2"}));
        QCOMPARE(r->data.Path, root + QStringLiteral("/Users2")); // the last one listed

        FolderFillOptions plain{false, QStringLiteral("/proc")};
        // With it cleared, every direct subfolder is listed, hidden ones included. The node
        // returned is still the last one matching the fragment.
        r = fillFolderChildren(node, fragment, plain);
        QCOMPARE(childPaths(node).size(), 4); // hidden folders too, never files
        QCOMPARE(r->data.Path, root + QStringLiteral("/Users2"));
        // An empty fragment in this mode returns null.
        QVERIFY(!fillFolderChildren(node, QString(), plain));

        FolderNode proc;
        proc.data.Path = QStringLiteral("/proc");
        // The folder named by the second option, /proc here, gets no children and null is
        // returned.
        QVERIFY(!fillFolderChildren(proc, QString(), rar));
        QVERIFY(proc.children.empty());
    }

    void dropDownChainFollowsThePath()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath(QStringLiteral("Users/Public/deep")));
        QVERIFY(QDir(root).mkpath(QStringLiteral("Users2")));
        // One fixed drive at / with an empty label.
        const QList<platform::DriveInfo> drives{
            {QStringLiteral("/"), platform::DriveType::Fixed, QString()}};
        const FolderTreeTexts texts{"Favorites", "Computer", "Desktop"};
        for (bool rarStyle : {true, false}) {
            FolderNode tree;
            // Both styles must build the chain down to Users/Public and return that node.
            FolderNode *last =
                fillDropDownTree(tree, root + QStringLiteral("/Users/Public"), texts, drives, root,
                                 FolderFillOptions{rarStyle, QStringLiteral("/proc")});
            QVERIFY(last);
            QCOMPARE(last->data.Path, root + QStringLiteral("/Users/Public"));
            // The drop-down tree has no Favorites node. A drive with an empty label is captioned
            // 'Drive (/)', while folderTreeTopNodes shows the label 'sys' as 'sys (/)'.
            QCOMPARE(tree.children.size(), size_t(2)); // Computer, Desktop
            QCOMPARE(tree.children[0]->children[0]->data.Caption, QStringLiteral("Drive (/)"));
        }
    }

    void folderTreeTopNodes()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("desk/inner")));
        FolderNode tree;
        // The top nodes are a spacer with an empty caption, then Favorites, Computer and Desktop.
        // Favorites and Computer only group children and cannot be navigated to.
        initFolderTree(tree, {"Favorites", "Computer", "Desktop"},
                       {{"here", dir.path()}, {"gone", dir.filePath("missing")}},
                       {{QStringLiteral("/"), platform::DriveType::Fixed, QStringLiteral("sys")}},
                       dir.filePath(QStringLiteral("desk")), {true, QStringLiteral("/proc")});
        QCOMPARE(tree.children.size(), size_t(4));
        QCOMPARE(tree.children[0]->data.Caption, QString()); // spacer
        const FolderNode &fav = *tree.children[1];
        QVERIFY(!fav.data.Navigable);
        QCOMPARE(fav.children.size(), size_t(1)); // only favorites that exist
        QCOMPARE(fav.children[0]->data.ImageIndex, int(imgFavorite));
        const FolderNode &computer = *tree.children[2];
        QVERIFY(!computer.data.Navigable);
        QCOMPARE(computer.children[0]->data.Caption, QStringLiteral("sys (/)"));
        // A fixed drive gets the first fixed-drive image, and its caption is the label followed by
        // the path in brackets.
        QCOMPARE(computer.children[0]->data.ImageIndex, int(imgFirstFixedDrive));
        const FolderNode &desktop = *tree.children[3];
        QVERIFY(desktop.data.Navigable);
        // Desktop lists its subfolders as soon as the tree is built.
        QCOMPARE(childPaths(desktop), QStringList{dir.filePath(QStringLiteral("desk/inner"))});
    }
};

QTEST_GUILESS_MAIN(TestNavigation)
#include "test_navigation.moc"
