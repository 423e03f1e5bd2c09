// Zip names stored in a legacy code page, read through the real 7z.so: detected,
// decoded, extracted under the decoded names, and kept inside the target folder.

#include "core/charset/code_pages.h"
#include "core/engine/pathsafety/path_safety.h"
#include "core/engine/sevenzip/archive_writer.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/zip_raw_names.h"

#include <QDir>
#include <QDirIterator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

namespace {

QByteArray encoded(const QString &text, int codePage)
{
    QStringEncoder encoder(bc::charset::codePageByNumber(codePage)->icuName);
    return encoder.encode(text);
}

// Every file and folder below root, relative, sorted.
QStringList treeOf(const QString &root)
{
    QStringList result;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(QDir(root).relativeFilePath(it.next()));
    result.sort();
    return result;
}

} // namespace

class TestSevenZipNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
    }

    void legacyNames_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("cp866") << 866
                               << QStringList{"Документы/", "Документы/Отчёт.txt", "Привет.txt"};
        QTest::newRow("cp1251") << 1251
                                << QStringList{"Бухгалтерия/", "Бухгалтерия/Счёт на оплату.pdf",
                                               "Договор аренды.docx"};
        QTest::newRow("cp437 umlauts")
            << 437 << QStringList{"Übersicht/", "Übersicht/Größe.txt", "Grüße aus Köln.jpg"};
        // "Ёлка" in CP866 is valid UTF-8 on its own; the archive's other name is not.
        QTest::newRow("cp866 name valid as utf-8") << 866 << QStringList{"Ёлка.jpg", "Привет.txt"};
        QTest::newRow("cp932") << 932
                               << QStringList{"会議資料/", "会議資料/見積書.pdf", "表計算.xlsx"};
    }

    // The grid's names and the extracted files carry the decoded names; the archive
    // reports the page it found.
    void legacyNames()
    {
        QFETCH(int, codePage);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QList<RawZipEntry> entries;
        for (const QString &name : names)
            entries.append({encoded(name, codePage),
                            name.endsWith('/') ? QByteArray() : name.toUtf8(), false});
        const QString zip = dir.filePath("legacy.zip");
        QVERIFY(writeFile(zip, makeRawNameZip(entries)));

        Callbacks callbacks;
        Status status;
        auto archive = InArchive::open(Library::instance(), zip, callbacks, &status);
        QVERIFY2(archive, qPrintable(status.message));
        QVERIFY(archive->hasLegacyNames());
        QCOMPARE(archive->detectedNameCodePage(), codePage);
        QStringList expected;
        QStringList listed;
        for (const QString &name : names)
            expected.append(name.endsWith('/') ? name.chopped(1) : name);
        for (const ItemInfo &item : archive->items())
            listed.append(item.path);
        QCOMPARE(listed, expected);

        const QString out = dir.filePath("out");
        const Status extracted = archive->extract(out, {}, callbacks);
        QVERIFY2(extracted.ok(), qPrintable(extracted.message));
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(treeOf(out), sorted);
        // Each file holds its own name: the right data went under the right name.
        for (const QString &name : names) {
            if (!name.endsWith('/'))
                QCOMPARE(readFile(out + '/' + name), name.toUtf8());
        }
    }

    // One entry flagged UTF-8 among legacy ones: the flagged name is read as UTF-8,
    // the others in the page found from them alone; ASCII names never change.
    void mixedFlaggedAndLegacy()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("mixed.zip");
        QVERIFY(writeFile(zip, makeRawNameZip({
                                   {QStringLiteral("Юникод.txt").toUtf8(), "a", true},
                                   {encoded("Привет.txt", 866), "b", false},
                                   {encoded("Отчёт за май.doc", 866), "c", false},
                                   {"readme.txt", "d", false},
                                   // Added later by a tool that writes UTF-8 unflagged.
                                   {QStringLiteral("Документы.txt").toUtf8(), "e", false},
                               })));
        Callbacks callbacks;
        Status status;
        auto archive = InArchive::open(Library::instance(), zip, callbacks, &status);
        QVERIFY2(archive, qPrintable(status.message));
        QCOMPARE(archive->detectedNameCodePage(), 866);
        QCOMPARE(archive->item(0).path, QStringLiteral("Юникод.txt"));
        QCOMPARE(archive->item(1).path, QStringLiteral("Привет.txt"));
        QCOMPARE(archive->item(2).path, QStringLiteral("Отчёт за май.doc"));
        QCOMPARE(archive->item(3).path, QStringLiteral("readme.txt"));
        QCOMPARE(archive->item(4).path, QStringLiteral("Документы.txt"));

        // The user's choice wins over detection and applies to extraction too.
        archive->setNameCodePage(1251);
        QCOMPARE(archive->nameCodePage(), 1251);
        QCOMPARE(archive->item(0).path, QStringLiteral("Юникод.txt"));
        QCOMPARE(archive->item(1).path, decodeWith(encoded("Привет.txt", 866), "windows-1251"));
        // UTF-8 as the choice: what is not UTF-8 shows escaped, on screen and on disk.
        archive->setNameCodePage(bc::charset::kUtf8CodePage);
        const QString escaped = QStringLiteral("%8E%E2%E7%F1%E2 %A7%A0 %AC%A0%A9.doc");
        QCOMPARE(archive->item(2).path, escaped);
        const QString out = dir.filePath("out");
        QVERIFY(archive->extract(out, {}, callbacks).ok());
        QVERIFY(QFile::exists(out + '/' + escaped));
        archive->setNameCodePage(std::nullopt);
        QCOMPARE(archive->item(1).path, QStringLiteral("Привет.txt"));
    }

    // Tar headers carry names as bytes too: ustar names, GNU long names, and pax paths
    // (UTF-8 by definition).
    void tarNames()
    {
        QTemporaryDir dir;
        const QString tar = dir.filePath("legacy.tar");
        const QString longName = QStringLiteral("Очень длинное название папки с документами/"
                                                "Квартальный отчёт бухгалтерии.txt");
        TarBuilder builder;
        builder.addRawFile(encoded("Привет.txt", 866), "a");
        builder.addRawFile("././@LongLink", encoded(longName, 866) + '\0', 'L');
        builder.addRawFile("placeholder", "b");
        builder.addRawFile("PaxHeader/other",
                           QByteArray("25 path=") + QStringLiteral("Юникод.txt").toUtf8() + "\n",
                           'x');
        builder.addRawFile("other", "c");
        QVERIFY(writeFile(tar, builder.finish()));

        Callbacks callbacks;
        Status status;
        auto archive = InArchive::open(Library::instance(), tar, callbacks, &status);
        QVERIFY2(archive, qPrintable(status.message));
        QCOMPARE(archive->detectedNameCodePage(), 866);
        QStringList listed;
        for (const ItemInfo &item : archive->items())
            listed.append(item.path);
        QCOMPARE(listed, QStringList({"Привет.txt", longName, "Юникод.txt"}));
        const QString out = dir.filePath("out");
        QVERIFY(archive->extract(out, {}, callbacks).ok());
        QCOMPARE(readFile(out + '/' + longName), QByteArray("b"));
        QCOMPARE(readFile(out + QStringLiteral("/Привет.txt")), QByteArray("a"));
    }

    void asciiAndUtf8Unchanged()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("ascii.zip");
        // A tool that writes UTF-8 without the flag: every name is valid UTF-8 and stays.
        QVERIFY(
            writeFile(zip, makeRawNameZip({{"docs/", {}, false},
                                           {"docs/report 2020.txt", "x", false},
                                           {"notes.md", "y", false},
                                           {QStringLiteral("Отчёт.txt").toUtf8(), "z", false}})));
        Callbacks callbacks;
        Status status;
        auto archive = InArchive::open(Library::instance(), zip, callbacks, &status);
        QVERIFY2(archive, qPrintable(status.message));
        QVERIFY(!archive->hasLegacyNames());
        QCOMPARE(archive->detectedNameCodePage(), 0);
        QCOMPARE(archive->item(1).path, QStringLiteral("docs/report 2020.txt"));
        QCOMPARE(archive->item(2).path, QStringLiteral("notes.md"));
        QCOMPARE(archive->item(3).path, QStringLiteral("Отчёт.txt"));
    }

    // Legacy names that decode to something dangerous meet the same rules as any name.
    void hostileDecodedNames_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("kept");
        // Each carries a byte above 0x7F in another entry's name to make the archive
        // legacy; these names themselves go through the decoder.
        QTest::newRow("dot dot") << QByteArray("../\x8f.txt") << false;
        QTest::newRow("deep dot dot") << QByteArray("a\x8f/../../x.txt") << false;
        QTest::newRow("absolute") << QByteArray("/tmp/\x8f.txt") << true;
        QTest::newRow("backslash dot dot") << QByteArray("..\\..\\\x8f.txt") << false;
        QTest::newRow("control bytes") << QByteArray("\x8f\x01\x1b[31m.txt") << true;
        QTest::newRow("only slashes") << QByteArray("///") << false;
    }

    void hostileDecodedNames()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString zip = dir.filePath("hostile.zip");
        QVERIFY(writeFile(
            zip, makeRawNameZip({{encoded("Привет.txt", 866), "ok", false}, {raw, "bad", false}})));
        Callbacks callbacks;
        Status status;
        auto archive = InArchive::open(Library::instance(), zip, callbacks, &status);
        QVERIFY2(archive, qPrintable(status.message));
        const QString path = archive->item(1).path;
        for (const QChar c : path)
            QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F),
                     qPrintable(path));
        QCOMPARE(bc::pathsafety::safeRelativePath(path).has_value(), kept);

        const QString out = dir.filePath("out");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(archive->extract(out, {}, callbacks).ok());
        // Nothing lands beside the target folder; what is kept lands inside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"hostile.zip", "out"}));
        QVERIFY(QFile::exists(out + "/Привет.txt"));
        QCOMPARE(treeOf(out).size() > 1, kept);
    }

    // Zips this program writes keep names in UTF-8 and say so in the flag.
    void writtenZipsFlagUtf8()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("src");
        QVERIFY(QDir().mkpath(source));
        QVERIFY(writeFile(source + "/report.txt", "x"));
        QVERIFY(writeFile(source + "/plain.txt", "y"));
        const QString zip = dir.filePath("new.zip");
        UpdatePlan plan;
        plan.add = {{source + "/report.txt", QStringLiteral("Документы/Отчёт.txt")},
                    {source + "/plain.txt", QStringLiteral("plain.txt")}};
        const Status written = writeArchive(Library::instance(), zip,
                                            *Library::instance().formatByName("zip"), plan, {}, {});
        QVERIFY2(written.ok(), qPrintable(written.message));
        const auto raw = readZipRawNames(zip);
        QVERIFY(raw);
        QStringList names;
        for (const ZipRawName &entry : *raw) {
            names.append(QString::fromUtf8(entry.name));
            if (names.back().startsWith(QStringLiteral("Д")))
                QVERIFY2(entry.utf8, entry.name.constData());
        }
        QVERIFY2(names.contains(QStringLiteral("Документы/Отчёт.txt")),
                 qPrintable(names.join(',')));
        // Read back through the library, nothing counts as legacy.
        Status status;
        auto archive = InArchive::open(Library::instance(), zip, {}, &status);
        QVERIFY2(archive, qPrintable(status.message));
        QVERIFY(!archive->hasLegacyNames());
    }

private:
    static QString decodeWith(const QByteArray &raw, const char *codec)
    {
        QStringDecoder decoder(codec);
        return decoder.decode(raw);
    }
};

QTEST_GUILESS_MAIN(TestSevenZipNames)
#include "test_sevenzip_names.moc"
