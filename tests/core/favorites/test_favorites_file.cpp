/*
 * Tests the favorites store: an XML file whose FavoritesItems element holds Item elements with
 * Name and Path attributes, plus the list helpers that build menu captions and edit rows. init
 * makes a fresh IsolatedEnvironment for each test, so file(), favoritesFilePath and
 * legacyFavoritesFilePath all resolve under a private folder. Saving keeps the other elements of
 * an existing file and puts the items last; an unparsable file is moved aside before it is
 * overwritten. A file in the legacy temporary folder is moved into place once, and only when
 * neither it nor its folder can be swapped by others.
 */
#include "core/favorites/favorites_document.h"
#include "core/favorites/favorites_file.h"
#include "core/favorites/favorites_list.h"

#include "common/isolated_environment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace bc;
using namespace bc::favorites;

namespace {

// Parent folders are made first. A failed QVERIFY returns only from this helper, so the calling
// test records the failure and keeps going.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty file both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Entries are "Fav 0" with path /data/f0 and so on, so numbered(5)[2] always equals the third
// entry of any numbered list.
FavoritesList numbered(int count)
{
    FavoritesList list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Fav %1").arg(i), QStringLiteral("/data/f%1").arg(i)});
    return list;
}

// Parse errors are ignored; a failed parse gives a null document whose elements are all null, so
// the comparisons after it fail.
QDomDocument parsed(const QString &path)
{
    QDomDocument doc;
    doc.setContent(readFile(path));
    return doc;
}

} // namespace

class TestFavoritesFile : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    QString file() const { return m_env->filePath(QStringLiteral("data/favorites.xml")); }

private slots:
    void init() { m_env = std::make_unique<test::IsolatedEnvironment>(); }

    // All eleven entries reach the file, but the menu keeps only the first kMenuEntries, and its
    // last caption is "Fav 9".
    void elevenFavoritesAllInFileTenInMenu()
    {
        const FavoritesList list = numbered(11);
        QVERIFY(saveFavorites(file(), list));
        const QDomElement items =
            parsed(file()).documentElement().firstChildElement(QStringLiteral("FavoritesItems"));
        QCOMPARE(items.elementsByTagName(QStringLiteral("Item")).size(), 11);
        const LoadedFavorites loaded = loadFavorites(file());
        QVERIFY(!loaded.unreadable);
        QCOMPARE(loaded.list, list);
        const QStringList menu = menuCaptions(loaded.list);
        QCOMPARE(menu.size(), kMenuEntries);
        QCOMPARE(menu.last(), QStringLiteral("Fav 9"));
    }

    void menuCaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // 100 a's and 30 b's: the cut at 120 keeps all the a's and 20 b's.
        const QString long130 = QString(100, u'a') + QString(30, u'b');
        QTest::newRow("130 characters cut to 120") << long130 << long130.left(120);
        QTest::newRow("exactly 120 kept") << QString(120, u'x') << QString(120, u'x');
        // A single '&' is doubled so the menu shows it instead of using it as a mnemonic.
        QTest::newRow("ampersand shown, not a mnemonic") << "Tom & Jerry"
                                                         << "Tom && Jerry";
        QTest::newRow("tab and line break become spaces") << "a\tb\nc"
                                                          << "a b c";
        // A pair of surrogates on the border is not split into half a character.
        const QString emoji = QString(119, u'x') + QString::fromUtf8("\xF0\x9F\x93\x81") + u'y';
        // The added character takes two UTF-16 units at positions 119 and 120. A cut at 120 would
        // keep half of it, so the caption drops it whole and ends at 119.
        QTest::newRow("surrogate pair on the border") << emoji << QString(119, u'x');
    }
    void menuCaption()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(favorites::menuCaption(name), caption);
    }

    void menuEntryIndexFromName()
    {
        // The prefix is matched in any case, and a number must follow it.
        QCOMPARE(menuEntryIndex(QStringLiteral("menuItemFavorite7")), std::optional<int>(7));
        QCOMPARE(menuEntryIndex(QStringLiteral("MENUITEMFAVORITE0")), std::optional<int>(0));
        QCOMPARE(menuEntryIndex(QStringLiteral("menuItemFavorite")), std::nullopt);
    }

    void deleteRowsOneAndThreeOfFive()
    {
        FavoritesList list = numbered(5);
        // Returns how many rows went: 2, leaving rows 0, 2 and 4.
        QCOMPARE(removeRows(list, {1, 3}), 2);
        QCOMPARE(list, FavoritesList({numbered(5)[0], numbered(5)[2], numbered(5)[4]}));
        // In any order, with repeats and rows outside the list.
        list = numbered(5);
        // Repeats and out-of-range rows are ignored, so the count stays 2.
        QCOMPARE(removeRows(list, {3, 1, 3, 9, -1}), 2);
        QCOMPARE(list, FavoritesList({numbered(5)[0], numbered(5)[2], numbered(5)[4]}));
    }

    void moves()
    {
        FavoritesList list = numbered(3);
        // Moving the first row up or the last row down fails and leaves the list as it was.
        QVERIFY(!moveUp(list, 0));
        QVERIFY(!moveDown(list, 2));
        QCOMPARE(list, numbered(3));
        // [0,1,2] becomes [0,2,1]; then moveDown(0) gives [2,0,1].
        QVERIFY(moveUp(list, 2));
        QCOMPARE(list, FavoritesList({numbered(3)[0], numbered(3)[2], numbered(3)[1]}));
        QVERIFY(moveDown(list, 0));
        QCOMPARE(list, FavoritesList({numbered(3)[2], numbered(3)[0], numbered(3)[1]}));
        // A row past the end is refused.
        QVERIFY(!moveUp(list, 5));
    }

    void namesOnAddAndRename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("renamed");
        // Adding trims the outer spaces and renaming keeps them; both drop the control character.
        QTest::newRow("spaces") << "  Work  "
                                << "Work"
                                << "  Work  ";
        QTest::newRow("control character dropped") << QString::fromUtf8("a\x01"
                                                                        "b ")
                                                   << "ab"
                                                   << "ab ";
        QTest::newRow("plain") << "Photos"
                               << "Photos"
                               << "Photos";
    }
    void namesOnAddAndRename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        QFETCH(QString, renamed);
        QCOMPARE(nameForAdd(typed), added);
        QCOMPARE(nameForRename(typed), renamed);
    }

    void savingKeepsAddProfileAndPutsItemsLast()
    {
        // The profile is later checked by saving both copies with indent -1, so any change to a
        // child or its text shows up as a string difference.
        const QByteArray profile =
            "<AddProfile><ArchTypeItem>3</ArchTypeItem><AddTypeItem>1</AddTypeItem>"
            "<CompressionItem>5</CompressionItem><EncryptionItem>0</EncryptionItem>"
            "<PasswordShowChecked>True</PasswordShowChecked>"
            "<FileNameEncryptionChecked>False</FileNameEncryptionChecked></AddProfile>";
        // An existing file with its own root name, an old item list ahead of the profile, and an
        // unknown Other element that must survive.
        writeFile(file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mine>"
                          "<FavoritesItems><Item Name=\"old\" Path=\"/old\"/></FavoritesItems>" +
                              profile + "<Other keep=\"1\"/></mine>");
        QVERIFY(saveFavorites(file(), numbered(2)));
        const QDomElement root = parsed(file()).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("mine")); // an existing file keeps its own
        QCOMPARE(root.elementsByTagName(QStringLiteral("FavoritesItems")).size(), 1);
        // Exactly one item list remains after the save, and it comes last.
        QCOMPARE(root.lastChildElement().tagName(), QStringLiteral("FavoritesItems"));
        QDomDocument expected;
        expected.setContent(profile);
        QString kept;
        QTextStream keptStream(&kept);
        root.firstChildElement(QStringLiteral("AddProfile")).save(keptStream, -1);
        QString original;
        QTextStream originalStream(&original);
        expected.documentElement().save(originalStream, -1);
        keptStream.flush();
        originalStream.flush();
        QCOMPARE(kept, original);
        QVERIFY(!root.firstChildElement(QStringLiteral("Other")).isNull());
        QCOMPARE(loadFavorites(file()).list, numbered(2));
    }

    void newFileLayout()
    {
        QVERIFY(saveFavorites(file(), {{QStringLiteral("A"), QStringLiteral("/a")}}));
        const QByteArray bytes = readFile(file());
        QVERIFY2(!bytes.contains("\n <"), bytes.constData()); // no indentation added
        const QDomElement root = parsed(file()).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("root"));
        // A new file gets the root "root", AddProfile first and FavoritesItems last.
        QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("AddProfile"));
        QCOMPARE(root.lastChildElement().tagName(), QStringLiteral("FavoritesItems"));
        const QDomElement item = root.lastChildElement().firstChildElement();
        QCOMPARE(item.attribute(QStringLiteral("Name")), QStringLiteral("A"));
        QCOMPARE(item.attribute(QStringLiteral("Path")), QStringLiteral("/a"));
    }

    void elementsWithoutNameAreSkipped()
    {
        // Of these, Item and Link elements with a Name are read. An Item without Path gets an
        // empty path, and " three " keeps its spaces.
        writeFile(file(), "<root><FavoritesItems>"
                          "<Item Name=\"one\" Path=\"/1\"/>"
                          "<Separator Path=\"/nothing\"/>"
                          "<!-- a comment -->"
                          "<Item Path=\"/no-name\"/>"
                          "<Link Name=\"two\" Path=\"/2\"/>"
                          "<Item Name=\" three \"/>"
                          "</FavoritesItems></root>");
        const FavoritesList expected{{QStringLiteral("one"), QStringLiteral("/1")},
                                     {QStringLiteral("two"), QStringLiteral("/2")},
                                     {QStringLiteral(" three "), QString()}};
        QCOMPARE(loadFavorites(file()).list, expected);
    }

    void fileWithoutItems_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no FavoritesItems") << QByteArray("<root><AddProfile/></root>");
        QTest::newRow("no Item") << QByteArray(
            "<root><FavoritesItems><X Name=\"a\"/></FavoritesItems></root>");
        // A file holding only whitespace counts as empty, not unreadable.
        QTest::newRow("empty file") << QByteArray("  \n");
    }
    void fileWithoutItems()
    {
        QFETCH(QByteArray, content);
        writeFile(file(), content);
        const LoadedFavorites loaded = loadFavorites(file());
        QVERIFY(loaded.list.isEmpty());
        QVERIFY(!loaded.unreadable);
    }

    void unparsableFileDoesNotStopStartAndIsKeptAside()
    {
        const QByteArray broken = "<root><FavoritesItems><Item Name=\"a\" Path=\"/a\">";
        writeFile(file(), broken);
        // The second argument names a file that does not exist. The broken file is flagged and
        // gives an empty list instead of stopping startup.
        const LoadedFavorites loaded = loadFavoritesAtStart(file(), m_env->filePath("none.xml"));
        QVERIFY(loaded.unreadable);
        QVERIFY(loaded.list.isEmpty());
        QString aside;
        // The save reports through aside where the broken file was kept, and its bytes there are
        // unchanged.
        QVERIFY(saveFavorites(file(), numbered(1), &aside));
        QVERIFY(!aside.isEmpty());
        QCOMPARE(readFile(aside), broken);
        QCOMPARE(loadFavorites(file()).list, numbered(1));
    }

    void oversizedFileIsNotRead()
    {
        writeFile(file(), "<root/>");
        QFile f(file());
        // One byte over the limit is enough for the document to be refused as Unreadable.
        QVERIFY(f.resize(kMaxFavoritesFileBytes + 1));
        QCOMPARE(readFavoritesDocument(file()).state, FavoritesDocument::State::Unreadable);
        QVERIFY(loadFavorites(file()).unreadable);
    }

    void textsXmlCannotHold()
    {
        const FavoritesList list{{QStringLiteral("ok"), QStringLiteral("/ok")},
                                 {QStringLiteral("bad"), QString::fromUtf8("/b\x02"
                                                                           "d")},
                                 {QString::fromUtf8("n\x07me"), QStringLiteral("/n")}};
        // The path with a control character cannot be stored: saving drops that whole entry, while
        // the name with one only loses that character.
        QVERIFY(!isStorableText(list[1].path));
        QVERIFY(saveFavorites(file(), list));
        // The file stays readable: the folder XML cannot carry is left out, the name
        // loses the character.
        const LoadedFavorites loaded = loadFavorites(file());
        QVERIFY(!loaded.unreadable);
        QCOMPARE(loaded.list,
                 FavoritesList({list[0], {QStringLiteral("nme"), QStringLiteral("/n")}}));
    }

    void specialCharactersRoundTrip()
    {
        const FavoritesList list{
            {QStringLiteral("<b>\"x\" & 'y'</b>"), QStringLiteral("/a&b/<c>")},
            {QStringLiteral("line\nbreak"), QStringLiteral("/tab\there")},
            {QString::fromUtf8("Папка"), QString::fromUtf8("/home/u/Документы")}};
        QVERIFY(saveFavorites(file(), list));
        QCOMPARE(loadFavorites(file()).list, list);
    }

    void folderTargets()
    {
        QDir().mkpath(m_env->filePath("real"));
        // The trailing "//" is trimmed, so folder equals the bare path. "gone" does not exist, and
        // "/" stays "/".
        const FavoritesList list{{QStringLiteral("real"), m_env->filePath("real") + "//"},
                                 {QStringLiteral("gone"), m_env->filePath("gone")},
                                 {QStringLiteral("root"), QStringLiteral("/")}};
        FavoriteTarget t = favoriteTarget(list, 0);
        QVERIFY(t.inList && t.folderExists);
        QCOMPARE(t.folder, m_env->filePath("real"));
        t = favoriteTarget(list, 1);
        QVERIFY(t.inList && !t.folderExists);
        QCOMPARE(favoriteTarget(list, 2).folder, QStringLiteral("/"));
        // Index 3 and -1 lie outside the list, so inList is false.
        QVERIFY(!favoriteTarget(list, 3).inList);
        QVERIFY(!favoriteTarget(list, -1).inList);
    }

    void movedOnceFromTemporaryFolder()
    {
        const QString legacy = legacyFavoritesFilePath();
        // The legacy path lies under the environment's own .tmp folder.
        QVERIFY(legacy.startsWith(m_env->filePath(".tmp")));
        QVERIFY(legacy.endsWith(QStringLiteral("/Pelcor/favorites.xml")));
        writeFile(legacy,
                  "<root><FavoritesItems><Item Name=\"a\" Path=\"/a\"/></FavoritesItems></root>");
        // The folder is owner-only; as the next test shows, a folder that others can write blocks
        // the move.
        QFile::setPermissions(QFileInfo(legacy).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = favoritesFilePath();
        QVERIFY(target.startsWith(m_env->filePath(".local/share/brindlecap/")));
        // With no arguments, the load at start moves the legacy file to target and removes the
        // original.
        const LoadedFavorites loaded = loadFavoritesAtStart();
        QCOMPARE(loaded.list, FavoritesList({{QStringLiteral("a"), QStringLiteral("/a")}}));
        QVERIFY(!QFileInfo::exists(legacy));
        // Once: a later file in the temporary folder does not replace the user's file.
        writeFile(legacy,
                  "<root><FavoritesItems><Item Name=\"b\" Path=\"/b\"/></FavoritesItems></root>");
        // Once target exists, a new legacy file is not moved and the user's "a" stays.
        QVERIFY(!moveLegacyFavoritesFile(legacy, target));
        QCOMPARE(loadFavoritesAtStart().list.first().name, QStringLiteral("a"));
    }

    void notMovedFromFolderOthersCanWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder writable by others") << "shared";
        QTest::newRow("file is a link") << "link";
        QTest::newRow("folder is a link") << "folder link";
    }
    void notMovedFromFolderOthersCanWrite()
    {
        QFETCH(QString, kind);
        const QString legacy = legacyFavoritesFilePath();
        const QString folder = QFileInfo(legacy).absolutePath();
        const QByteArray content =
            "<root><FavoritesItems><Item Name=\"x\" Path=\"/x\"/></FavoritesItems></root>";
        if (kind == u"shared") {
            writeFile(legacy, content);
            // 0x7777 sets every permission bit for owner, user, group and others, so others can
            // write the folder.
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        } else if (kind == u"link") {
            writeFile(m_env->filePath("elsewhere.xml"), content);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The legacy name is a symlink to a file in another place, inside an owner-only
            // folder.
            QVERIFY(QFile::link(m_env->filePath("elsewhere.xml"), legacy));
        } else {
            writeFile(m_env->filePath("real/favorites.xml"), content);
            // Here the legacy folder itself is a symlink to a real folder holding the file.
            QVERIFY(QFile::link(m_env->filePath("real"), folder));
        }
        // Each case refuses the move, creates no target file, and the start-up load finds no
        // favorites.
        QVERIFY(!moveLegacyFavoritesFile(legacy, favoritesFilePath()));
        QVERIFY(!QFileInfo::exists(favoritesFilePath()));
        QVERIFY(loadFavoritesAtStart().list.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFavoritesFile)
#include "test_favorites_file.moc"
