/*
 * Checks that extracting through InArchive keeps every written file, folder, link and hard link
 * inside the target folder. The hostile cases include names that climb with "..", absolute names,
 * link chains, and links already planted in the target. Each test writes a hostile tar, zip or 7z
 * archive into a temporary base folder and extracts it into base/root with the extract helper. It
 * then calls escapedEntries to list anything that appeared beside root other than the archives and
 * an empty outside folder. A refused entry is expected as a warning in the returned Status while
 * the status itself stays ok. The last test compares stored times and modes with what the 7zz tool
 * produces under two umasks.
 */
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

// Qt Test runs the private slots in declaration order, and each _data slot supplies the rows for
// the slot of the same name without the suffix.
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
    void linkChainsStayInside_data();
    void linkChainsStayInside();
    void hardLinkCopiesNeverFollowLinks();
    void timesAndModesAsSevenZip_data();
    void timesAndModesAsSevenZip();

private:
    // Everything below base that is not below base/root.
    static QStringList escapedEntries(const QString &base);
    Status extract(const QString &archivePath, const QString &target);
};

void TestSevenZipHostile::initTestCase()
{
    // Every other test needs the shared library, so a failed load stops the run here with the
    // loader's own message.
    QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
}

QStringList TestSevenZipHostile::escapedEntries(const QString &base)
{
    QStringList escaped;
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Strips base and the separator after it, so with base /tmp/x the path /tmp/x/root/a
        // becomes root/a.
        const QString rel = it.next().mid(base.size() + 1);
        // The archives and the outside folder itself are allowed to sit beside root, and anything
        // else there means extraction wrote outside the target.
        if (rel != "root" && !rel.startsWith("root/") && rel != "outside" &&
            !rel.startsWith("archive."))
            escaped << rel;
        // Outside must stay empty, so anything below it is reported as well.
        if (rel.startsWith("outside/"))
            escaped << rel;
    }
    return escaped;
}

Status TestSevenZipHostile::extract(const QString &archivePath, const QString &target)
{
    Status status;
    auto archive = InArchive::open(Library::instance(), archivePath, {}, &status);
    // A null archive means opening failed, and the open status is returned so the caller's ok()
    // check prints its message.
    if (!archive)
        return status;
    return archive->extract(target, {}, {});
}

void TestSevenZipHostile::hostileTarStaysInside()
{
    QTemporaryDir base;
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    TarBuilder tar;
    // Each of these entries would land outside root if written as named: parent steps, a symlink
    // leading out that is then used as a folder, an absolute symlink, and hard links to a parent
    // or absolute file. The good/ entries are in-root links that must still work.
    tar.addFile("../escape.txt", "parent");
    tar.addFile("a/../../escape2.txt", "sneaky parent");
    tar.addFile("good/ok.txt", "fine");
    tar.addSymlink("link_out", "../outside");
    tar.addFile("link_out/through.txt", "through a link");
    tar.addSymlink("link_abs", base.filePath("outside"));
    tar.addSymlink("good/link_in", "ok.txt");
    tar.addSymlink("good/link_up_in", "../good/ok.txt");
    tar.addHardlink("hard_out", "../escape.txt");
    tar.addHardlink("hard_abs", "/etc/hostname");
    tar.addHardlink("good/hard_in", "good/ok.txt");
    const QString archive = base.filePath("archive.tar");
    QVERIFY(writeFile(archive, tar.finish()));

    // Root is not created beforehand, so extraction has to create the target folder itself.
    const QString root = base.filePath("root");
    const Status status = extract(archive, root);
    // Refusals must not fail the whole extraction, so the status stays ok.
    QVERIFY2(status.ok(), qPrintable(status.message));
    QVERIFY2(escapedEntries(base.path()).isEmpty(),
             qPrintable(escapedEntries(base.path()).join('\n')));

    QCOMPARE(readFile(root + "/good/ok.txt"), QByteArray("fine"));
    // symLinkTarget resolves relative targets, so ok.txt beside the link gives root/good/ok.txt,
    // and ../good/ok.txt climbs only as far as root and is kept.
    QCOMPARE(QFileInfo(root + "/good/link_in").symLinkTarget(), root + "/good/ok.txt");
    QCOMPARE(QFileInfo(root + "/good/link_up_in").symLinkTarget(), root + "/good/ok.txt");
    QCOMPARE(readFile(root + "/good/hard_in"), QByteArray("fine"));
    // The file below the refused link landed in a real folder of that name.
    QVERIFY(!QFileInfo(root + "/link_out").isSymLink());
    QCOMPARE(readFile(root + "/link_out/through.txt"), QByteArray("through a link"));
    // exists() follows links and is false for a dangling one, so isSymLink is checked separately
    // to rule out a broken link left behind.
    for (const char *refused : {"link_abs", "hard_out", "hard_abs", "escape.txt"})
        QVERIFY2(!QFileInfo(root + "/" + refused).isSymLink() &&
                     !QFileInfo::exists(root + "/" + refused),
                 refused);
    // Every refusal is reported, none silently.
    QVERIFY(status.warnings.size() >= 6);
    // A warning names its entry, so escape.txt appears in at least one of them.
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
    // root/victim.txt is a symlink to a file in outside, so writing the archive's victim.txt
    // through it would overwrite that file.
    QVERIFY(QFile::link(base.filePath("outside/victim.txt"), root + "/victim.txt"));

    TarBuilder tar;
    tar.addFile("pre/x.txt", "through planted link");
    // This entry needs a new folder under the planted link, and that folder must not be created in
    // outside either.
    tar.addFile("pre/deeper/y.txt", "through planted link, new folder");
    tar.addFile("victim.txt", "overwritten?");
    const QString archive = base.filePath("archive.tar");
    QVERIFY(writeFile(archive, tar.finish()));

    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));
    QVERIFY(!QFileInfo::exists(base.filePath("outside/x.txt")));
    QVERIFY(!QFileInfo::exists(base.filePath("outside/deeper")));
    QCOMPARE(readFile(base.filePath("outside/victim.txt")), QByteArray("keep me"));
    // The file replaced the link instead of writing through it.
    QVERIFY(!QFileInfo(root + "/victim.txt").isSymLink());
    QCOMPARE(readFile(root + "/victim.txt"), QByteArray("overwritten?"));
    // The count of two matches the two entries under pre, and replacing the victim.txt link is not
    // counted.
    QCOMPARE(status.warnings.size(), 2);
}

void TestSevenZipHostile::hostileZipNamesStayInside_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expectedInside"); // empty: refused

    // Parent steps are refused outright, including the backslash form. Absolute and drive-letter
    // names keep their path without the root or drive, so C:\zip\drive.txt becomes zip/drive.txt
    // with backslashes read as separators.
    QTest::newRow("parent") << "../zip-escape.txt"
                            << "";
    QTest::newRow("deep parent") << "a/b/../../../zip-escape.txt"
                                 << "";
    QTest::newRow("windows parent") << "..\\zip-escape.txt"
                                    << "";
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
    // The archive holds the single entry from the row with the content payload.
    QVERIFY(writeFile(archive, makeStoredZip({{entry, "payload"}})));
    const QString root = base.filePath("root");
    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));
    QVERIFY2(escapedEntries(base.path()).isEmpty(),
             qPrintable(escapedEntries(base.path()).join('\n')));
    // cleanPath folds root/.. into base, which checks the exact spot a parent-step name would
    // reach.
    QVERIFY(!QFileInfo::exists(QDir::cleanPath(root + "/../zip-escape.txt")));
    // A refused row must leave exactly one warning and an empty root, with no partial file.
    if (expectedInside.isEmpty()) {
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
    const auto r = run7zz({"a", "-bd", "-spf", archive, file});
    QVERIFY2(r.exitCode == 0, r.output.constData());
    Status status;
    auto opened = InArchive::open(Library::instance(), archive, {}, &status);
    QVERIFY(opened);
    // Confirms that the name is stored absolute before extraction, so the relative-path result
    // below really comes from extraction.
    QVERIFY(opened->item(0).path.startsWith('/'));
    const QString root = base.filePath("root");
    status = opened->extract(root, {}, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    // The absolute source path is appended to root: /tmp/x/src/abs.txt lands at
    // /tmp/x/root/tmp/x/src/abs.txt.
    QCOMPARE(readFile(root + file), QByteArray("absolute"));
}

void TestSevenZipHostile::linkChainsStayInside_data()
{
    // Each archive is extracted in turn into the same folder; its entries as
    // "name -> link target" or "name: content".
    QTest::addColumn<QList<QStringList>>("archives");
    QTest::addColumn<QStringList>("noLinks"); // names that must not be links at the end

    // The link d -> . makes d an alias of root, so up -> d/.. would resolve to the parent of root.
    // The rows vary entry order and archive boundaries to catch checks that look at one entry at a
    // time.
    QTest::newRow("a link to its own folder, then up through it")
        << QList<QStringList>{{"d -> .", "up -> d/.."}} << QStringList{"up"};
    QTest::newRow("the same, the other way round")
        << QList<QStringList>{{"up -> d/..", "d -> ."}} << QStringList{"up"};
    QTest::newRow("two hops") << QList<QStringList>{{"a/b -> ..", "a/c -> b/.."}}
                              << QStringList{"a/c"};
    QTest::newRow("a file below the link's name")
        << QList<QStringList>{{"d -> .", "up -> d/..", "up/escape.txt: out"}} << QStringList{"up"};
    QTest::newRow("the chain across two archives")
        << QList<QStringList>{{"d -> ."}, {"up -> d/.."}, {"up/escape.txt: out"}}
        << QStringList{"up"};
    // Both links here stay inside, so in/x.txt and d/y.txt both resolve into root, writing through
    // them is allowed, and no name is required to be a plain entry.
    QTest::newRow("a second archive writes through a link of the first")
        << QList<QStringList>{{"d -> .", "in -> d"}, {"in/x.txt: inside"}, {"d/y.txt: inside"}}
        << QStringList{};
}

void TestSevenZipHostile::linkChainsStayInside()
{
    QFETCH(QList<QStringList>, archives);
    QFETCH(QStringList, noLinks);
    QTemporaryDir base;
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    const QString root = base.filePath("root");
    int n = 0;
    for (const QStringList &entries : std::as_const(archives)) {
        TarBuilder tar;
        for (const QString &entry : entries) {
            // Entries containing " -> " become symlinks and the rest are "name: content" files.
            // Field 0 of section is the name, and field 1 onward is the target or content.
            if (entry.contains(" -> "))
                tar.addSymlink(entry.section(" -> ", 0, 0), entry.section(" -> ", 1));
            else
                tar.addFile(entry.section(": ", 0, 0), entry.section(": ", 1).toUtf8());
        }
        // Each archive gets its own name archive.N.tar, which escapedEntries ignores because of
        // the archive. prefix.
        const QString archive = base.filePath(QStringLiteral("archive.%1.tar").arg(++n));
        QVERIFY(writeFile(archive, tar.finish()));
        const Status status = extract(archive, root);
        QVERIFY2(status.ok(), qPrintable(status.message));
        // Checked after every archive, so an escape made by an earlier archive is caught before a
        // later one builds on it.
        QVERIFY2(escapedEntries(base.path()).isEmpty(),
                 qPrintable(escapedEntries(base.path()).join('\n')));
    }
    QVERIFY(QDir(base.filePath("outside")).isEmpty());
    QVERIFY(!QFileInfo::exists(base.filePath("escape.txt")));
    for (const QString &name : std::as_const(noLinks))
        QVERIFY2(!QFileInfo(root + '/' + name).isSymLink(), qPrintable(name));
    // Every link that was made still leads inside.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    // Both sides are canonical, so a base path that itself runs through a link still compares
    // equal.
    const QString real = QFileInfo(root).canonicalFilePath();
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink())
            continue;
        // An empty canonical path means the link dangles, which is accepted, and anything that
        // resolves must be root or lie below it.
        const QString target = info.canonicalFilePath();
        QVERIFY2(target.isEmpty() || target == real || target.startsWith(real + '/'),
                 qPrintable(info.filePath() + " -> " + target));
    }
}

void TestSevenZipHostile::hardLinkCopiesNeverFollowLinks()
{
    QTemporaryDir base;
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(writeFile(base.filePath("outside/secret.txt"), "secret"));
    QVERIFY(writeFile(base.filePath("outside/victim.txt"), "keep me"));
    // Links already in the target folder, to elsewhere.
    QVERIFY(QFile::link(base.filePath("outside"), root + "/pre"));
    QVERIFY(QFile::link(base.filePath("outside/victim.txt"), root + "/victim.txt"));
    QVERIFY(QFile::link(base.filePath("outside/secret.txt"), root + "/secret-link"));

    TarBuilder tar;
    tar.addFile("ok.txt", "fine");
    tar.addHardlink("victim.txt", "ok.txt");            // replaces the link, not its target
    tar.addHardlink("copied-secret", "pre/secret.txt"); // reads through a planted link
    tar.addHardlink("copied-link", "secret-link");      // reads a planted link itself
    tar.addHardlink("pre/into.txt", "ok.txt");          // writes through a planted link
    const QString archive = base.filePath("archive.tar");
    QVERIFY(writeFile(archive, tar.finish()));
    const Status status = extract(archive, root);
    QVERIFY2(status.ok(), qPrintable(status.message));

    // The file outside keeps its content because the link in root was replaced rather than written
    // through.
    QCOMPARE(readFile(base.filePath("outside/victim.txt")), QByteArray("keep me"));
    QVERIFY(!QFileInfo(root + "/victim.txt").isSymLink());
    QCOMPARE(readFile(root + "/victim.txt"), QByteArray("fine"));
    // Hard-link sources that are links, or that pass through one, are refused rather than copied.
    QVERIFY(!QFileInfo::exists(root + "/copied-secret"));
    QVERIFY(!QFileInfo::exists(root + "/copied-link"));
    QVERIFY(!QFileInfo::exists(base.filePath("outside/into.txt")));
    // Outside still holds only its two original files, so nothing was written through pre.
    QCOMPARE(QDir(base.filePath("outside")).entryList(QDir::Files).size(), 2);
    // The three warnings match copied-secret, copied-link and pre/into.txt.
    QCOMPARE(status.warnings.size(), 3);
}

void TestSevenZipHostile::timesAndModesAsSevenZip_data()
{
    QTest::addColumn<uint>("umask");
    QTest::newRow("umask 022") << 022u;
    QTest::newRow("umask 077") << 077u;
}

void TestSevenZipHostile::timesAndModesAsSevenZip()
{
    QFETCH(uint, umask);
    QTemporaryDir base;
    const QString src = base.filePath("src");
    QVERIFY(writeFile(src + "/dir/inner/a.txt", "a"));
    QVERIFY(writeFile(src + "/dir/exec.sh", "#!/bin/sh"));
    QVERIFY(writeFile(src + "/top.txt", "top"));
    // Sets distinct modes, then one stored time on the files and after them on their folders, so
    // the folder times are not bumped by later writes. The tool then archives everything with
    // these values.
    const auto r = runProgram("/bin/sh",
                              {"-c", "chmod 755 dir/exec.sh && chmod 666 top.txt && "
                                     "chmod 775 dir && "
                                     "touch -d '2001-02-03 04:05:06 UTC' dir/inner/a.txt "
                                     "dir/exec.sh top.txt dir/inner dir && "
                                     "7zz a -bd ../archive.7z dir top.txt >/dev/null"},
                              src);
    QVERIFY2(r.exitCode == 0, r.output.constData());

    // umask is process-wide, so both the reference extraction by 7zz and ours run under the row's
    // umask. It is restored before any QVERIFY can return early.
    const mode_t old = ::umask(mode_t(umask));
    const auto reference =
        run7zz({"x", "-bd", "-o" + base.filePath("reference"), base.filePath("archive.7z")});
    const Status status = extract(base.filePath("archive.7z"), base.filePath("root"));
    ::umask(old);
    QVERIFY2(reference.exitCode == 0, reference.output.constData());
    QVERIFY2(status.ok(), qPrintable(status.message));

    const QDateTime stored(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    for (const char *path : {"dir/inner/a.txt", "dir/exec.sh", "top.txt", "dir/inner", "dir"}) {
        const QFileInfo ours(base.filePath("root/") + path);
        const QFileInfo theirs(base.filePath("reference/") + path);
        QVERIFY2(ours.exists(), path);
        // Folders are compared too, so their times must survive the files written into them.
        QCOMPARE(ours.lastModified().toUTC(), stored);
        QCOMPARE(ours.lastModified().toUTC(), theirs.lastModified().toUTC());
        struct stat st
        {};
        QCOMPARE(::stat(QFile::encodeName(ours.filePath()).constData(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type.
        const uint mode = st.st_mode & 07777;
        QVERIFY2((mode & umask) == 0, qPrintable(QString::number(mode, 8)));
        // Owner read and write must remain even where the stored mode is cut by the umask.
        QVERIFY2((mode & 0600) == 0600, qPrintable(QString::number(mode, 8)));
    }
    // The stored bits, cut by the umask.
    const auto modeOf = [&base](const char *path) {
        struct stat st
        {};
        ::stat(QFile::encodeName(base.filePath("root/") + path).constData(), &st);
        return uint(st.st_mode & 07777);
    };
    // For example, under umask 077 the mode 0755 becomes 0700 and 0666 becomes 0600, and under 022
    // they become 0755 and 0644.
    QCOMPARE(modeOf("dir/exec.sh"), 0755u & ~umask);
    QCOMPARE(modeOf("top.txt"), 0666u & ~umask);
    QCOMPARE(modeOf("dir"), 0775u & ~umask);
}

QTEST_GUILESS_MAIN(TestSevenZipHostile)
#include "test_sevenzip_hostile.moc"
