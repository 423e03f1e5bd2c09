/*
 * Checks the hashing and the archive folder table that listings are built on. hashlittle is tested
 * against known values, and hashUtf16 against hashlittle run over a string's UTF-16 bytes.
 * FileTypeCache is tested for the extension each name yields and for sharing one entry per
 * extension. ArchiveModel is tested for how FindOrAddFolder numbers folders and links them to
 * parents, and FolderView::fillFromArchive for what a listing of one archive folder shows.
 */
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/lookup3.h"

#include <QtTest>

using namespace bc;

class TestListingModel : public QObject
{
    Q_OBJECT
private slots:
    void lookup3PublishedValues_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<quint32>("init");
        QTest::addColumn<quint32>("expected");
        // Values from the self-test of lookup3.c.
        QTest::newRow("empty, 0") << QByteArray() << 0u << 0xdeadbeefu;
        QTest::newRow("empty, deadbeef") << QByteArray() << 0xdeadbeefu << 0xbd5b7ddeu;
        QTest::newRow("four score, 0")
            << QByteArray("Four score and seven years ago") << 0u << 0x17770551u;
        QTest::newRow("four score, 1")
            << QByteArray("Four score and seven years ago") << 1u << 0xcd628161u;
    }
    void lookup3PublishedValues()
    {
        QFETCH(QByteArray, key);
        QFETCH(quint32, init);
        QFETCH(quint32, expected);
        QCOMPARE(hashlittle(key.constData(), size_t(key.size()), init), expected);
    }

    void hashOfTextUsesUtf16LittleEndianBytes()
    {
        const QString text = QStringLiteral("Docs/Ünïcode");
        QByteArray bytes;
        // Each UTF-16 unit is written low byte first. 'Docs/Ünïcode' gives 12 units, which is 24
        // bytes, hashed with initial value 0.
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xff));
            bytes.append(char(c.unicode() >> 8));
        }
        // In the second check, the seven units of 'abcdefg' make 14 bytes, so the only differing
        // unit lies in the 2-byte tail after the first 12-byte block.
        QCOMPARE(quint32(hashUtf16(text)), hashlittle(bytes.constData(), size_t(bytes.size()), 0));
        // Byte-wise reading must not depend on where the 12-byte blocks fall.
        QVERIFY(hashUtf16(QStringLiteral("abcdefg")) != hashUtf16(QStringLiteral("abcdefh")));
    }

    void fileTypeKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("ext");
        QTest::addColumn<quint32>("hash");
        // The extension is the text after the last dot, upper-cased. A dot only at the start gives
        // none, and a long extension such as TORRENT is kept whole. Names with no extension share
        // one hash.
        QTest::newRow("double extension") << "archive.tar.gz" << QByteArray("GZ") << 0x20205a47u;
        QTest::newRow("leading dot only") << ".bashrc" << QByteArray() << 0x20202020u;
        QTest::newRow("no extension") << "README" << QByteArray() << 0x20202020u;
        QTest::newRow("three letters") << "notes.txt" << QByteArray("TXT") << 0x20545854u;
        QTest::newRow("long extension") << "x.torrent" << QByteArray("TORRENT") << 0x52524f54u;
    }
    void fileTypeKeys()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, ext);
        QFETCH(quint32, hash);
        FileTypeCache cache;
        const FileType *t = cache.getFileType(name);
        QCOMPARE(t->extension, ext);
        QCOMPARE(t->extensionLength, int(ext.size()));
        QCOMPARE(t->typeHash, hash);
        // Even a name without an extension gets a file type distinct from the folder type.
        QVERIFY(t != cache.folderType());
    }

    void fileTypeCacheIsKeyedByExtensionOnly()
    {
        FileTypeCache cache;
        const FileType *a = cache.getFileType(QStringLiteral("a.txt"));
        // The path part and letter case are ignored: 'dir/B.TXT' returns the very entry made for
        // 'a.txt'.
        QCOMPARE(cache.getFileType(QStringLiteral("dir/B.TXT")), a);
        QCOMPARE(cache.getFileType(QStringLiteral("README")),
                 cache.getFileType(QStringLiteral("Makefile")));
        QVERIFY(cache.getFileType(QStringLiteral("x.png")) != a);
        QCOMPARE(cache.size(), 4); // folder, TXT, no extension, PNG
        QVERIFY(!a->typeName.isEmpty());
        QVERIFY(a->typeName.size() <= 79);
    }

    void foldersArriveAfterTheirFiles()
    {
        ArchiveModel m;
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
        // Asking for 'a/b' on an empty model also creates 'a'. 'a' gets id 1 under the root 0 with
        // no date, and 'a/b' gets id 2 under 1.
        const qint32 f = m.FindOrAddFolder(QStringLiteral("a/b"), {});
        m.addArchiveFile(f, QStringLiteral("c.txt"), when, 3);
        QCOMPARE(f, 2);
        QCOMPARE(m.folder(1).fullPath, QStringLiteral("a"));
        QCOMPARE(m.folder(1).parent, 0);
        QCOMPARE(m.folder(2).parent, 1);
        QCOMPARE(m.folder(2).name, QStringLiteral("b"));
        QVERIFY(!m.folder(1).modified.isValid());
        QCOMPARE(m.folder(2).pathHash, hashUtf16(QStringLiteral("a/b")));

        // The folder's own entry arrives later: its date fills in, its id stays.
        QCOMPARE(m.FindOrAddFolder(QStringLiteral("a/b"), when), 2);
        QCOMPARE(m.folder(2).modified, when);
        // A later call with a date fills a missing date, but a date already set is kept and the
        // later one is ignored.
        const QDateTime later = when.addDays(1);
        QCOMPARE(m.FindOrAddFolder(QStringLiteral("a/b"), later), 2);
        QCOMPARE(m.folder(2).modified, when);
        QCOMPARE(m.folderId(), 2);
        QCOMPARE(m.fileId(), 1);
    }

    void foldersDifferingInCaseAreTwoFolders()
    {
        ArchiveModel m;
        const qint32 a = m.FindOrAddFolder(QStringLiteral("Docs"), {});
        const qint32 b = m.FindOrAddFolder(QStringLiteral("docs"), {});
        QVERIFY(a != b);
        // Paths are matched with case, so the root ends up with two children.
        QCOMPARE(m.subfolderIds(0).size(), size_t(2));
    }

    void oddPathsTerminate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("separator only") << "/";
        QTest::newRow("leading separator") << "/etc/x";
        QTest::newRow("double separator") << "a//b";
        QTest::newRow("trailing separator") << "a/b/";
        // 20000 levels of 'd', a path of 39999 characters.
        QTest::newRow("very deep") << QStringList(20000, QStringLiteral("d")).join(u'/');
    }
    void oddPathsTerminate()
    {
        QFETCH(QString, path);
        ArchiveModel m;
        const qint32 id = m.FindOrAddFolder(path, {});
        QVERIFY(id > 0);
        QCOMPARE(m.folder(id).fullPath, path);
        QCOMPARE(m.FindOrAddFolder(path, {}), id);
        // Every folder's parent has a smaller id. Parents are therefore created before their
        // children, and walking up the parent links reaches the root for each of these paths.
        for (const auto &f : m.folderList())
            QVERIFY(f->id == 0 || f->parent < f->id);
    }

    void startListingClearsTheModel()
    {
        ArchiveModel m;
        m.addArchiveFile(m.FindOrAddFolder(QStringLiteral("x"), {}), QStringLiteral("y"), {}, 1);
        const QDateTime archiveDate(QDate(2020, 1, 2), QTime(3, 4));
        // startListing leaves only the root, carrying the archive's date, and drops every file.
        // Numbering restarts, so 'x' gets id 1 again.
        m.startListing(archiveDate);
        QCOMPARE(m.folderList().size(), size_t(1));
        QVERIFY(m.fileList().empty());
        QCOMPARE(m.folderId(), 0);
        QCOMPARE(m.folder(0).modified, archiveDate);
        QCOMPARE(m.FindOrAddFolder(QStringLiteral("x"), {}), 1);
    }

    void archiveViewListsFoldersThenFiles()
    {
        ArchiveModel m;
        FileTypeCache types;
        const QDateTime d(QDate(2023, 1, 1), QTime(0, 0));
        // 'top/inner' creates top as 1 and inner as 2, and the second call finds top and gives it
        // date d. deep.txt sits in inner and root.bin in the root, so neither appears when 'top'
        // is listed.
        m.addArchiveFile(m.FindOrAddFolder(QStringLiteral("top/inner"), {}), "deep.txt", d, 5);
        m.addArchiveFile(m.FindOrAddFolder(QStringLiteral("top"), d), "b.txt", d, 3000000000LL);
        m.addArchiveFile(0, QStringLiteral("root.bin"), d, 1);

        FolderView v;
        v.fillFromArchive(m, QStringLiteral("top"), types);
        // '..', then the subfolder, then the file.
        QCOMPARE(v.rowCount(), 3);
        QCOMPARE(v.row(0)->name, QStringLiteral(".."));
        QCOMPARE(v.row(0)->id, 0);
        QCOMPARE(v.row(0)->date, d);
        QCOMPARE(v.row(1)->name, QStringLiteral("inner"));
        QVERIFY(v.row(1)->isFolder);
        QCOMPARE(v.row(1)->size, -1);
        QCOMPARE(v.row(2)->name, QStringLiteral("b.txt"));
        QCOMPARE(v.row(2)->size, 3000000000LL);
        // An archive file's row id is its file id, and b.txt was the second file added.
        QCOMPARE(v.row(2)->id, 2);

        // A folder the archive does not hold is created and shows only "..".
        v.fillFromArchive(m, QStringLiteral("nowhere/else"), types);
        // The missing path is added to the model, with 'nowhere' added as the parent of
        // 'nowhere/else'.
        QCOMPARE(v.rowCount(), 1);
        QCOMPARE(m.folder(m.FindOrAddFolder(QStringLiteral("nowhere/else"), {})).parent,
                 m.FindOrAddFolder(QStringLiteral("nowhere"), {}));
    }
};

QTEST_GUILESS_MAIN(TestListingModel)
#include "test_listing_model.moc"
