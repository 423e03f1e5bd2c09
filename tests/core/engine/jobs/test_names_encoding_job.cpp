// The user's names encoding through every job that reads an archive's names: list, extract,
// test, delete and rename of zips whose names are stored in a code page, made byte for
// byte in the test and read by the real 7z.so.
#include "common/scripted_questions.h"
#include "core/charset/code_pages.h"
#include "core/engine/jobs/delete_job.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/jobs/list_job.h"
#include "core/engine/jobs/rename_job.h"
#include "core/engine/jobs/test_job.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::engine;
using bc::sevenzip::testing::decodedFrom;
using bc::sevenzip::testing::encodedIn;
using bc::sevenzip::testing::filesBelow;
using bc::sevenzip::testing::makeRawNameZip;
using bc::sevenzip::testing::RawZipEntry;
using bc::sevenzip::testing::readFile;
using bc::sevenzip::testing::writeFile;

Q_DECLARE_METATYPE(bc::engine::NameCodePage)

namespace {

// Names chosen so that each byte means a printable letter in CP866 and in CP1251 alike.
const QStringList kNames{"Отчёты/Итоги.txt", "Привет.txt", "readme.txt"};

// The names as the library shows them when their CP866 bytes are read in `codePage`.
QStringList namesIn(int codePage)
{
    QStringList names;
    for (const QString &name : kNames)
        names << decodedFrom(encodedIn(name, 866), codePage);
    names.sort();
    return names;
}

struct Listing
{
    JobOutcome outcome = JobOutcome::Cancelled;
    QStringList files; // sorted
    std::optional<NamesEncoding> names;
};

} // namespace

class TestNamesEncodingJob : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedQuestions m_questions;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Each file holds its own name as UTF-8, so the data shows which entry landed where.
    bool makeLegacyZip(const QString &name, int codePage = 866) const
    {
        QList<RawZipEntry> entries;
        for (const QString &entryName : kNames)
            entries.append({encodedIn(entryName, codePage), entryName.toUtf8(), false});
        return writeFile(path(name), makeRawNameZip(entries));
    }

    Listing list(const QString &archive, NameCodePage page = {})
    {
        ListJob job(ListRequest{path(archive), QString(), page}, m_questions);
        Listing result;
        connect(&job, &ListJob::entriesFound, this, [&](const ListEntryBatch &batch) {
            for (const console::ListEntry &entry : batch)
                if (!entry.isFolder)
                    result.files << entry.path;
        });
        connect(&job, &ListJob::namesEncodingFound, this,
                [&](const NamesEncoding &names) { result.names = names; });
        result.outcome = job.exec();
        result.files.sort();
        return result;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_questions = ScriptedQuestions();
    }

    void listingReportsAndUsesThePage_data()
    {
        QTest::addColumn<NameCodePage>("chosen");
        QTest::addColumn<int>("used");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("detected") << NameCodePage() << 866 << namesIn(866);
        QTest::newRow("chosen cp1251") << NameCodePage(1251) << 1251 << namesIn(1251);
        QTest::newRow("chosen, then the detected one") << NameCodePage(866) << 866 << namesIn(866);
    }
    void listingReportsAndUsesThePage()
    {
        QFETCH(NameCodePage, chosen);
        QFETCH(int, used);
        QFETCH(QStringList, files);
        QVERIFY(makeLegacyZip("legacy.zip"));
        const Listing listing = list("legacy.zip", chosen);
        QCOMPARE(listing.outcome, JobOutcome::Succeeded);
        QCOMPARE(listing.files, files);
        QVERIFY(listing.names);
        QCOMPARE(*listing.names, (NamesEncoding{true, 866, used}));
    }

    // A zip of ASCII names has nothing to decode: a chosen page changes nothing.
    void asciiNamesStayAsTheyAre()
    {
        QVERIFY(writeFile(path("ascii.zip"),
                          makeRawNameZip({{"docs/a.txt", "a", false}, {"b.txt", "b", false}})));
        const Listing listing = list("ascii.zip", 1251);
        QCOMPARE(listing.outcome, JobOutcome::Succeeded);
        QCOMPARE(listing.files, (QStringList{"b.txt", "docs/a.txt"}));
        QVERIFY(listing.names);
        QVERIFY(!listing.names->legacyNames);
    }

    // The selection holds names as the window shows them with the chosen page; the
    // extraction finds those entries and writes them under the same names, and its
    // summary names the page.
    void extractionUsesThePage_data()
    {
        QTest::addColumn<NameCodePage>("chosen");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("selected");
        QTest::newRow("all, detected") << NameCodePage() << 866 << false;
        QTest::newRow("all, chosen cp1251") << NameCodePage(1251) << 1251 << false;
        QTest::newRow("selection, chosen cp1251") << NameCodePage(1251) << 1251 << true;
        QTest::newRow("selection, detected") << NameCodePage() << 866 << true;
    }
    void extractionUsesThePage()
    {
        QFETCH(NameCodePage, chosen);
        QFETCH(int, used);
        QFETCH(bool, selected);
        QVERIFY(makeLegacyZip("legacy.zip"));
        ExtractRequest request;
        request.archive = path("legacy.zip");
        request.destination = path("out");
        request.overwrite = OverwriteMode::Overwrite;
        request.nameCodePage = chosen;
        const QString hello = decodedFrom(encodedIn("Привет.txt", 866), used);
        const QString folder = decodedFrom(encodedIn("Отчёты", 866), used);
        if (selected)
            request.selection = QStringList{hello, folder + "/*"};
        ExtractJob job(request, m_questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);

        QStringList expected = namesIn(used);
        if (selected)
            expected.removeAll(QStringLiteral("readme.txt"));
        QCOMPARE(filesBelow(path("out")), expected);
        QCOMPARE(readFile(path("out/") + hello), QStringLiteral("Привет.txt").toUtf8());
        QCOMPARE(job.summary().namesEncoding, charset::codePageLabel(used));
    }

    // A name that decodes to a path out of the destination, to nothing, or to control
    // characters is refused or escaped under the chosen page as under the detected one.
    void hostileNamesStayInside_data()
    {
        QTest::addColumn<NameCodePage>("chosen");
        QTest::newRow("detected") << NameCodePage();
        QTest::newRow("chosen cp1251") << NameCodePage(1251);
        QTest::newRow("chosen utf-8") << NameCodePage(charset::kUtf8CodePage);
    }
    void hostileNamesStayInside()
    {
        QFETCH(NameCodePage, chosen);
        QVERIFY(writeFile(path("hostile.zip"),
                          makeRawNameZip({
                              {encodedIn("Привет.txt", 866), "ok", false},
                              {"..\\" + encodedIn("Вверх.txt", 866), "up", false},
                              {"\\..\\" + encodedIn("Корень.txt", 866), "root", false},
                              {"\\\\", "nothing", false},
                              {"\x01\x1b" + encodedIn("Звонок.txt", 866), "bell", false},
                          })));
        QVERIFY(QDir().mkpath(path("deep/out")));
        ExtractRequest request;
        request.archive = path("hostile.zip");
        request.destination = path("deep/out");
        request.overwrite = OverwriteMode::Overwrite;
        request.nameCodePage = chosen;
        ExtractJob job(request, m_questions);
        job.exec();

        // Nothing beside the destination, and no name written holds a control character.
        QCOMPARE(filesBelow(path("deep")).filter(QRegularExpression("^(?!out/)")), QStringList());
        QCOMPARE(QFileInfo::exists(path("Вверх.txt")), false);
        const QStringList written = filesBelow(path("deep/out"));
        QVERIFY2(!written.isEmpty(), "the sound entry is written");
        for (const QString &file : written) {
            QVERIFY2(!file.contains(QLatin1String("..")), qPrintable(file));
            for (const QChar c : file)
                QVERIFY2(c.category() != QChar::Other_Control, qPrintable(file));
        }
    }

    // The test reads the names too: its summary names the page they were read with.
    void testNamesThePage_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<NameCodePage>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("detected") << "legacy.zip" << NameCodePage() << charset::codePageLabel(866);
        QTest::newRow("chosen") << "legacy.zip" << NameCodePage(1251)
                                << charset::codePageLabel(1251);
        QTest::newRow("ascii names") << "ascii.zip" << NameCodePage(1251) << QString();
    }
    void testNamesThePage()
    {
        QFETCH(QString, archive);
        QFETCH(NameCodePage, chosen);
        QFETCH(QString, shown);
        QVERIFY(makeLegacyZip("legacy.zip"));
        QVERIFY(writeFile(path("ascii.zip"), makeRawNameZip({{"a.txt", "a", false}})));
        TestJob job({m_dir->path(), archive, QString(), QString(), chosen}, m_questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(job.summary().namesEncoding, shown);
    }

    // Delete and rename get names as the window shows them with the chosen page: the
    // same entries are found, and the others keep their stored names.
    void deleteFindsDecodedNames()
    {
        QVERIFY(makeLegacyZip("legacy.zip"));
        const QString hello = decodedFrom(encodedIn("Привет.txt", 866), 1251);
        DeleteRequest request;
        request.archive = path("legacy.zip");
        request.names = QStringList{hello};
        request.nameCodePage = 1251;
        DeleteJob job(std::move(request), m_questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(list("legacy.zip").files,
                 (QStringList{"readme.txt", QStringLiteral("Отчёты/Итоги.txt")}));
    }

    void renameFindsDecodedNames()
    {
        QVERIFY(makeLegacyZip("legacy.zip"));
        RenameRequest request;
        request.archive = path("legacy.zip");
        request.oldName = decodedFrom(encodedIn("Привет.txt", 866), 1251);
        request.newName = QStringLiteral("Сводка.txt");
        request.nameCodePage = 1251;
        RenameJob job(std::move(request), m_questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // The new name is written as UTF-8; the untouched ones are still read in CP866.
        const Listing listing = list("legacy.zip");
        QCOMPARE(listing.files, (QStringList{"readme.txt", QStringLiteral("Отчёты/Итоги.txt"),
                                             QStringLiteral("Сводка.txt")}));
        QCOMPARE(listing.names->detectedCodePage, 866);

        QVERIFY(QDir().mkpath(path("out")));
        ExtractRequest extract;
        extract.archive = path("legacy.zip");
        extract.destination = path("out");
        ExtractJob extraction(extract, m_questions);
        QCOMPARE(extraction.exec(), JobOutcome::Succeeded);
        QCOMPARE(readFile(path("out/Сводка.txt")), QStringLiteral("Привет.txt").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestNamesEncodingJob)
#include "test_names_encoding_job.moc"
