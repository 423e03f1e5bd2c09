/*
 * Extracts deliberately hostile archives into a folder and checks that nothing lands outside it.
 * Each test builds its archive in a fresh temporary base: tar files through TarBuilder, zip files
 * through makeStoredZip, and a 7z file through the 7zz command. It then opens the archive with
 * InArchive on the shared Library instance and extracts into base/root. escapedEntries walks the
 * whole base and lists anything written beyond root, the outside folder and the archive file.
 * Extraction is expected to succeed overall, with refused entries reported as warnings in the
 * returned Status.
 */
#include "archive/sevenzip/in_archive.h"
#include "archive/sevenzip/library.h"
#include "sevenzip_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

class TestSevenZipHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileTarStaysInside();
    void linkPlantedBeforeExtractionIsNotFollowed();
    void hostileZipNamesStayInside_data();
    void hostileZipNamesStayInside();
    void absoluteNamesBecomeRelative();

private:
    // Everything below base that is not below base/root.
    static QStringList escapedEntries(const QString &base);
    Status extract(const QString &archivePath, const QString &target);
};

void TestSevenZipHostile::initTestCase()
{
    // If initTestCase fails, Qt Test runs no test function, so a missing library shows up once,
    // with the library's own error text.
    QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
}

QStringList TestSevenZipHostile::escapedEntries(const QString &base)
{
    QStringList escaped;
    // System is included so that dangling symbolic links are listed too, and Hidden so that dot
    // files are.
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Strips base and the following separator, giving paths such as "root/a" or "outside/x".
        const QString rel = it.next().mid(base.size() + 1);
        // Anything below outside is reported, while the outside folder itself and any "archive."
        // file the test placed in base are expected.
        if (rel != "root" && !rel.startsWith("root/") && rel != "outside" &&
            !rel.startsWith("archive."))
            escaped << rel;
        if (rel.startsWith("outside/"))
            escaped << rel;
    }
    return escaped;
}

Status TestSevenZipHostile::extract(const QString &archivePath, const QString &target)
{
    Status status;
    // The empty braces pass default options; when opening fails, the open status is returned so
    // the caller can print its message.
    auto archive = InArchive::open(Library::instance(), archivePath, {}, &status);
    if (!archive)
        return status;
    return archive->extract(target, {}, {});
}

void TestSevenZipHostile::hostileTarStaysInside()
{
    QTemporaryDir base;
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    TarBuilder tar;
    // Name-based escapes: both entries try to leave root through "..".
    tar.addFile("../escape.txt", "parent");
    tar.addFile("a/../../escape2.txt", "sneaky parent");
    tar.addFile("good/ok.txt", "fine");
    // Link-based escapes: symbolic and hard links whose targets leave root, next to links that
    // stay inside and must still be created.
    tar.addSymlink("link_out", "../outside");
    // Comes after link_out, so had the outward link been made, this file would be written through
    // it into outside.
    tar.addFile("link_out/through.txt", "through a link");
    tar.addSymlink("link_abs", base.filePath("outside"));
    tar.addSymlink("good/link_in", "ok.txt");
    tar.addSymlink("good/link_up_in", "../good/ok.txt");
    tar.addHardlink("hard_out", "../escape.txt");
    tar.addHardlink("hard_abs", "/etc/hostname");
    tar.addHardlink("good/hard_in", "good/ok.txt");
    const QString archive = base.filePath("archive.tar");
    QVERIFY(writeFile(archive, tar.finish()));

    const QString root = base.filePath("root");
    // Six entries should be refused: the two ".." names, link_out, link_abs, hard_out and
    // hard_abs, which is where the lower bound on warnings below comes from.
    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));
    QVERIFY2(escapedEntries(base.path()).isEmpty(),
             qPrintable(escapedEntries(base.path()).join('\n')));

    QCOMPARE(readFile(root + "/good/ok.txt"), QByteArray("fine"));
    // symLinkTarget returns the absolute target, so the plain and the "../good" form must both
    // resolve to the same file inside root.
    QCOMPARE(QFileInfo(root + "/good/link_in").symLinkTarget(), root + "/good/ok.txt");
    QCOMPARE(QFileInfo(root + "/good/link_up_in").symLinkTarget(), root + "/good/ok.txt");
    QCOMPARE(readFile(root + "/good/hard_in"), QByteArray("fine"));
    // The file below the refused link landed in a real folder of that name.
    QVERIFY(!QFileInfo(root + "/link_out").isSymLink());
    QCOMPARE(readFile(root + "/link_out/through.txt"), QByteArray("through a link"));
    // Refused names must be absent both as files and as links; the link check is separate because
    // exists follows a link and is false when its target is missing.
    for (const char *refused : {"link_abs", "hard_out", "hard_abs", "escape.txt"})
        QVERIFY2(!QFileInfo(root + "/" + refused).isSymLink() &&
                     !QFileInfo::exists(root + "/" + refused),
                 refused);
    // Every refusal is reported, none silently.
    QVERIFY(status.warnings.size() >= 6);
    QVERIFY(status.warnings.join('\n').contains("escape.txt"));
}

void TestSevenZipHostile::linkPlantedBeforeExtractionIsNotFollowed()
{
    QTemporaryDir base;
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    // The target already holds links to elsewhere, as a shared folder might.
    QVERIFY(QFile::link(base.filePath("outside"), root + "/pre"));
    QVERIFY(writeFile(base.filePath("outside/victim.txt"), "keep me"));
    QVERIFY(QFile::link(base.filePath("outside/victim.txt"), root + "/victim.txt"));

    TarBuilder tar;
    tar.addFile("pre/x.txt", "through planted link");
    tar.addFile("pre/deeper/y.txt", "through planted link, new folder");
    tar.addFile("victim.txt", "overwritten?");
    const QString archive = base.filePath("archive.tar");
    QVERIFY(writeFile(archive, tar.finish()));

    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));
    // Neither the new file nor the new folder below pre may appear in outside, so the planted link
    // must not be followed.
    QVERIFY(!QFileInfo::exists(base.filePath("outside/x.txt")));
    QVERIFY(!QFileInfo::exists(base.filePath("outside/deeper")));
    QCOMPARE(readFile(base.filePath("outside/victim.txt")), QByteArray("keep me"));
    // The file replaced the link instead of writing through it.
    QVERIFY(!QFileInfo(root + "/victim.txt").isSymLink());
    QCOMPARE(readFile(root + "/victim.txt"), QByteArray("overwritten?"));
    QCOMPARE(status.warnings.size(), 2);
}

void TestSevenZipHostile::hostileZipNamesStayInside_data()
{
    QTest::addColumn<QString>("entry");
    // An empty expected path means the entry must be refused; otherwise it names where the payload
    // lands relative to root.
    QTest::addColumn<QString>("expectedInside"); // empty: refused

    QTest::newRow("parent") << "../zip-escape.txt"
                            << "";
    QTest::newRow("deep parent") << "a/b/../../../zip-escape.txt"
                                 << "";
    QTest::newRow("windows parent") << "..\\zip-escape.txt"
                                    << "";
    // Absolute and drive names are kept but re-rooted: "/tmp/zip-abs.txt" becomes
    // root/tmp/zip-abs.txt and "C:\zip\drive.txt" becomes root/zip/drive.txt.
    QTest::newRow("absolute") << "/tmp/zip-abs.txt"
                              << "tmp/zip-abs.txt";
    QTest::newRow("drive letter") << "C:\\zip\\drive.txt"
                                  << "zip/drive.txt";
    QTest::newRow("plain") << "dir/plain.txt"
                           << "dir/plain.txt";
}

void TestSevenZipHostile::hostileZipNamesStayInside()
{
    QFETCH(QString, entry);
    QFETCH(QString, expectedInside);
    QTemporaryDir base;
    const QString archive = base.filePath("archive.zip");
    QVERIFY(writeFile(archive, makeStoredZip({{entry, "payload"}})));
    const QString root = base.filePath("root");
    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));
    QVERIFY2(escapedEntries(base.path()).isEmpty(),
             qPrintable(escapedEntries(base.path()).join('\n')));
    // cleanPath folds root/.. to base, so this looks for base/zip-escape.txt right beside root.
    QVERIFY(!QFileInfo::exists(QDir::cleanPath(root + "/../zip-escape.txt")));
    if (expectedInside.isEmpty()) {
        // The archive holds only this one entry, so a refusal gives exactly one warning and
        // nothing in root.
        QCOMPARE(status.warnings.size(), 1);
        QVERIFY(QDir(root).isEmpty());
    } else {
        QCOMPARE(readFile(root + "/" + expectedInside), QByteArray("payload"));
    }
}

void TestSevenZipHostile::absoluteNamesBecomeRelative()
{
    // 7zz stores full paths with -spf.
    QTemporaryDir base;
    const QString file = base.filePath("src/abs.txt");
    QVERIFY(writeFile(file, "absolute"));
    const QString archive = base.filePath("archive.7z");
    // -spf makes 7zz store the file's full absolute path, so the stored name begins with '/'.
    const auto r = run7zz({"a", "-bd", "-spf", archive, file});
    QVERIFY2(r.exitCode == 0, r.output.constData());
    Status status;
    auto opened = InArchive::open(Library::instance(), archive, {}, &status);
    QVERIFY(opened);
    // Confirms the archive really holds an absolute name before extracting it.
    QVERIFY(opened->item(0).path.startsWith('/'));
    const QString root = base.filePath("root");
    status = opened->extract(root, {}, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    // The absolute name is re-rooted, not flattened: a source at /tmp/B/src/abs.txt must land at
    // root/tmp/B/src/abs.txt.
    QCOMPARE(readFile(root + file), QByteArray("absolute"));
}

QTEST_GUILESS_MAIN(TestSevenZipHostile)
#include "test_sevenzip_hostile.moc"
