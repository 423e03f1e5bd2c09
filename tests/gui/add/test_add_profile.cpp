/*
 * Tests how add profiles are loaded from and saved into an XML favorites file, using real files in
 * a temporary folder. Each test writes the XML bytes directly with writeFile, or produces them
 * with saveAddProfile, then checks the result two ways: by reading it back with loadAddProfile,
 * and by inspecting the text or DOM. The cases cover a file that does not exist yet, a file with
 * other content that must survive a save, a broken file that must not be touched, and values that
 * are partly missing or cannot be read.
 */
#include "gui/add/add_profile.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;

namespace {

// Returns true only when the file opened and every byte was written, so a short write fails the
// QVERIFY that wraps it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives an empty array when the file cannot be opened, so a failed read shows up as a mismatch in
// the comparison that follows instead of an error here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const AddProfile kProfile{6, 2, 5, 1, false, true};

} // namespace

// Needed so that AddProfile can be a column of a data-driven test and be read back with QFETCH.
Q_DECLARE_METATYPE(AddProfile)

class TestAddProfile : public QObject
{
    Q_OBJECT
private slots:
    void newFileGetsRootAndFavoritesItems()
    {
        QTemporaryDir dir;
        // The "sub" folder does not exist, so the save below must create it before it can write
        // the file.
        const QString file = dir.filePath("sub/favorites.xml");
        // A missing file gives no profile at all, not an empty one.
        QVERIFY(!loadAddProfile(file));
        QVERIFY(saveAddProfile(file, kProfile));
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(file)));
        QCOMPARE(doc.documentElement().tagName(), QString("root"));
        QVERIFY(!doc.documentElement().firstChildElement("FavoritesItems").isNull());
        QCOMPARE(doc.documentElement()
                     .firstChildElement("AddProfile")
                     .firstChildElement("FileNameEncryptionChecked")
                     .text(),
                 QString("True"));
        QCOMPARE(loadAddProfile(file), kProfile);
    }

    void saveReplacesEveryOldProfileAndKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("favorites.xml");
        // The root element here is "favs", not "root", and the file holds two AddProfile elements.
        // The save must keep the root, the favorites and the unknown element, and leave exactly
        // one profile.
        QVERIFY(writeFile(file, "<favs><FavoritesItems><Item>keep me</Item></FavoritesItems>"
                                "<AddProfile><AddTypeItem>1</AddTypeItem></AddProfile>"
                                "<AddProfile><AddTypeItem>3</AddTypeItem></AddProfile>"
                                "<Other a=\"1\"/></favs>"));
        QVERIFY(saveAddProfile(file, kProfile));
        const QString text = QString::fromUtf8(readFile(file));
        QCOMPARE(text.count("<AddProfile>"), 1);
        QVERIFY(text.contains("<Item>keep me</Item>"));
        QVERIFY(text.contains("<Other a=\"1\"/>"));
        QCOMPARE(loadAddProfile(file), kProfile);
    }

    void unreadableFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("favorites.xml");
        // Truncated XML that cannot be parsed. The save must fail, and the bytes must stay exactly
        // as written.
        const QByteArray broken = "<root><FavoritesItems><Item>half";
        QVERIFY(writeFile(file, broken));
        QVERIFY(!saveAddProfile(file, kProfile));
        QCOMPARE(readFile(file), broken);
        QVERIFY(!loadAddProfile(file));
    }

    void loadTakesOnlyPresentValues_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<AddProfile>("expected");
        // Only the elements that are present are read. CompressionItem 3 fills the third field and
        // PasswordShowChecked "True" fills the fifth, while every other field stays unset.
        QTest::newRow("some") << QByteArray("<root><AddProfile><CompressionItem>3</CompressionItem>"
                                            "<PasswordShowChecked>True</PasswordShowChecked>"
                                            "</AddProfile></root>")
                              << AddProfile{{}, {}, 3, {}, true, {}};
        // "Bad" values leave their fields unset: an empty ArchTypeItem, the word "two" as a
        // number, and "maybe" as a flag. EncryptionItem " 1 " still reads as 1, so spaces around a
        // number are accepted.
        QTest::newRow("empty and bad values")
            << QByteArray("<root><AddProfile><ArchTypeItem></ArchTypeItem>"
                          "<AddTypeItem>two</AddTypeItem><EncryptionItem> 1 </EncryptionItem>"
                          "<FileNameEncryptionChecked>maybe</FileNameEncryptionChecked>"
                          "</AddProfile></root>")
            << AddProfile{{}, {}, {}, 1, {}, {}};
        // Only an AddProfile that is a direct child of the document element counts. The one nested
        // inside FavoritesItems is ignored, and the empty <AddProfile/> gives a profile that
        // exists but has every field unset.
        QTest::newRow("deeper profile is not the profile")
            << QByteArray("<root><FavoritesItems><AddProfile><AddTypeItem>1</AddTypeItem>"
                          "</AddProfile></FavoritesItems><AddProfile/></root>")
            << AddProfile{};
    }
    void loadTakesOnlyPresentValues()
    {
        QFETCH(QByteArray, xml);
        QFETCH(AddProfile, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("favorites.xml");
        QVERIFY(writeFile(file, xml));
        // The expected value is wrapped in an optional, so even the all-unset row requires that a
        // profile was found.
        QCOMPARE(loadAddProfile(file), std::optional(expected));
    }
};

QTEST_GUILESS_MAIN(TestAddProfile)
#include "test_add_profile.moc"
