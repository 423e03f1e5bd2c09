// Compressed tars (.tar.gz, .tgz, .tar.bz2, .tar.xz, .tar.zst) open as the tar's tree through
// the worker route; anything else in a compressor stays its one file; a .deb lists its members.
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/worker_open.h"
#include "core/engine/sevenzip/workers/library_modify_thread.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

namespace {

// Runs a shell line in dir; the test fails on a non-zero exit.
bool shell(const QString &dir, const QString &line)
{
    // Runs the line through sh -c, so it may chain commands with && and redirect to files. Only
    // the exit code decides the result; on failure the captured output is printed as a warning, so
    // a missing compressor shows in the log.
    const ProcessResult r = runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), line}, dir);
    if (r.exitCode != 0)
        qWarning("%s: %s", qPrintable(line), r.output.constData());
    return r.exitCode == 0;
}

// Every listed item's path is collected and sorted, so a comparison against a literal list does
// not depend on the order in which the tar stored its entries. For example, the three .deb members
// compare as control.tar.xz, data.tar.zst, debian-binary.
QStringList itemPaths(const InArchive &archive)
{
    QStringList paths;
    for (const ItemInfo &item : archive.items())
        paths << item.path;
    paths.sort();
    return paths;
}

// A fixed seed gives the same bytes on every run, so a failing row can be repeated. Bytes drawn
// evenly from 0..255 leave a compressor nothing to shrink, which the cut-short test relies on.
QByteArray noise(int size, quint32 seed)
{
    // Leaving the array uninitialized costs nothing, because the loop below overwrites every byte.
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char &c : data)
        c = char(gen.bounded(256));
    return data;
}

// compareTrees, with links compared by their stored target rather than the absolute path
// they resolve to (which differs between two roots).
QStringList treeDifferences(const QString &expected, const QString &actual)
{
    QStringList diffs;
    for (const QString &diff : compareTrees(expected, actual)) {
        // Only a link-target difference is checked again here; any other message from compareTrees
        // passes through unchanged.
        const QString prefix = QStringLiteral("link target differs: ");
        if (!diff.startsWith(prefix)) {
            diffs << diff;
            continue;
        }
        // rel is the link's path relative to both roots, taken from the text that follows the
        // prefix.
        const QString rel = diff.mid(prefix.size());
        // readlink does not add a terminator, so the returned lengths, not the zeroes, bound the
        // bytes that are compared.
        char a[4096] = {};
        char b[4096] = {};
        const ssize_t na = ::readlink(QFile::encodeName(expected + "/" + rel), a, sizeof a - 1);
        const ssize_t nb = ::readlink(QFile::encodeName(actual + "/" + rel), b, sizeof b - 1);
        // The difference is kept if the expected link cannot be read, if the two lengths differ,
        // or if the bytes differ. Two links that both store "../readme.txt" are dropped, even
        // though each resolves below its own root.
        if (na < 0 || na != nb || QByteArray(a, na) != QByteArray(b, nb))
            diffs << diff;
    }
    return diffs;
}

// Everything below base that is neither base/root nor the archive itself.
QStringList escapedEntries(const QString &base)
{
    // The walk covers hidden and system entries too, so a dot-file created next to the roots is
    // also reported.
    QStringList escaped;
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Removes the "base/" part, leaving a path relative to base.
        const QString rel = it.next().mid(base.size() + 1);
        // Allowed are the extraction root and everything below it, the outside folder itself (but
        // not its contents, so outside/through.txt would be reported), and names starting with
        // "archive.". Anything else, such as escape.txt directly in base, counts as an escape.
        if (rel != "root" && !rel.startsWith("root/") && rel != "outside" &&
            !rel.startsWith("archive."))
            escaped << rel;
    }
    return escaped;
}

} // namespace

class TestSevenZipCompressedTar : public QObject
{
    Q_OBJECT

private slots:
    // Every test below needs the loaded library; on failure the message gives the library's own
    // reason.
    void initTestCase()
    {
        QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
    }

    // Each row gives the archive's file name, a command that writes plain.tar compressed to
    // stdout, and the compressor name the opened archive must report as wrapping the tar. "a.TXZ"
    // in upper case, multi-block xz and bzip2 -1 vary the name and the stream layout while
    // expecting the same tree.
    void treeIsTheTarsTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("compress");
        QTest::addColumn<QString>("compressor");
        QTest::newRow("tar.gz") << "a.tar.gz"
                                << "gzip -c"
                                << "gzip";
        QTest::newRow("tgz") << "a.tgz"
                             << "gzip -9 -c"
                             << "gzip";
        QTest::newRow("tar.bz2") << "a.tar.bz2"
                                 << "bzip2 -c"
                                 << "bzip2";
        QTest::newRow("tbz2, small blocks") << "a.tbz2"
                                            << "bzip2 -1 -c"
                                            << "bzip2";
        QTest::newRow("tar.xz") << "a.tar.xz"
                                << "xz -c"
                                << "xz";
        QTest::newRow("txz, multi-block") << "a.TXZ"
                                          << "xz -T2 --block-size=16KiB -c"
                                          << "xz";
        QTest::newRow("tar.zst") << "a.tar.zst"
                                 << "zstd -q -c"
                                 << "zstd";
    }
    void treeIsTheTarsTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, compress);
        QFETCH(QString, compressor);
        QTemporaryDir base;
        const QString src = base.filePath("src");
        makeSampleTree(src);
        // A relative link inside the tree; the tree comparison below checks it by its stored
        // target.
        QVERIFY(QFile::link("../readme.txt", src + "/docs/link to readme"));
        // tar stores only the listed sample entries; the row's command then compresses plain.tar
        // into the row's file name.
        QVERIFY(shell(base.path(), "tar -cf plain.tar -C src readme.txt empty.dat docs "
                                   "'empty folder' && " +
                                       compress + " plain.tar > " + name));
        const QString archivePath = base.filePath(name);
        const QString tmp = base.filePath("tmp");
        QVERIFY(QDir().mkpath(tmp));
        // TMPDIR points at a private folder for the rest of the test. The scope guard restores it
        // even when a QVERIFY returns early. The final check can then see whether anything of the
        // unpacked stream was left there.
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        const auto restoreTmp = qScopeGuard([&] { qputenv("TMPDIR", oldTmp); });

        std::atomic<bool> cancel{false};
        // The cancel flag stays false, so nothing is cancelled.
        const WorkerArchive opened = openForWorker(archivePath, std::nullopt, &cancel);
        QVERIFY2(opened.archive, qPrintable(opened.status.message));
        InArchive &archive = *opened.archive;
        // A non-null packedIn means the outer compressor was recognised and the tar inside is what
        // is listed. Its name must match the row's compressor, and the archive's path remains the
        // compressed file's.
        QVERIFY(archive.packedIn());
        QCOMPARE(archive.packedIn()->name.toLower(), compressor);
        QCOMPARE(archive.format().name.toLower(), QStringLiteral("tar"));
        QCOMPARE(archive.path(), archivePath);
        QVERIFY(!archive.isDamaged());
        QVERIFY2(itemPaths(archive).contains("docs/deeper/notes.md"),
                 qPrintable(itemPaths(archive).join(' ')));
        QVERIFY(itemPaths(archive).contains("empty folder"));

        // Testing and extracting both use the callbacks that came with the opened archive.
        const Status tested = archive.test({}, *opened.callbacks);
        QVERIFY2(tested.ok(), qPrintable(tested.message));

        // The whole tree, byte for byte as tar itself unpacks it.
        const QString ref = base.filePath("ref");
        QVERIFY(QDir().mkpath(ref));
        // tar itself unpacks the reference tree that the extraction is compared against.
        QVERIFY(shell(base.path(), "tar -xf " + name + " -C ref"));
        const QString out = base.filePath("out");
        const Status extracted = archive.extract(out, {}, *opened.callbacks);
        QVERIFY2(extracted.ok(), qPrintable(extracted.message));
        QVERIFY2(extracted.warnings.isEmpty(), qPrintable(extracted.warnings.join('\n')));
        const QStringList diffs = treeDifferences(ref, out);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));

        // A selection is a part of the tree, not the whole compressed file.
        const QString part = base.filePath("part");
        // indicesOf picks the docs/deeper folder, so only that subtree is written; readme.txt at
        // the top must not appear.
        const Status partial =
            archive.extract(part, archive.indicesOf({"docs/deeper"}), *opened.callbacks);
        QVERIFY2(partial.ok(), qPrintable(partial.message));
        QCOMPARE(readFile(part + "/docs/deeper/notes.md"), readFile(src + "/docs/deeper/notes.md"));
        QVERIFY(!QFileInfo::exists(part + "/readme.txt"));

        // Nothing of the unpacked stream is left in the temporary folder.
        QVERIFY(
            QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    // Every row compresses content that is not a tar (text, a tiny stream, zeros, random bytes)
    // under a tar-like name. The exception is the last row: a real tar under a plain .gz name.
    void otherContentStaysOneFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("compress");
        TarBuilder tar;
        tar.addFile("inside.txt", "a tar in a file not named as one");
        QTest::newRow("text in .tar.gz")
            << "a.tar.gz" << QByteArray("plain text, not a tar\n").repeated(100) << "gzip -n -c";
        QTest::newRow("short stream in .tar.xz") << "a.tar.xz" << QByteArray("tiny") << "xz -c";
        QTest::newRow("zeros in .tgz") << "a.tgz" << QByteArray(10240, '\0') << "gzip -n -c";
        QTest::newRow("random in .tar.bz2") << "a.tar.bz2" << noise(4096, 3) << "bzip2 -c";
        // The name decides: a plain .gz keeps showing its one stream, tar or not.
        QTest::newRow("tar in plain .gz") << "a.gz" << tar.finish() << "gzip -n -c";
    }
    void otherContentStaysOneFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, compress);
        QTemporaryDir base;
        QVERIFY(writeFile(base.filePath("content"), content));
        // The row's command compresses the file "content" into the row's archive name inside base.
        QVERIFY(shell(base.path(), compress + " content > " + name));

        std::atomic<bool> cancel{false};
        const WorkerArchive opened = openForWorker(base.filePath(name), std::nullopt, &cancel);
        QVERIFY2(opened.archive, qPrintable(opened.status.message));
        // With no packedIn, the compressed file is shown as itself: one item, whose extraction
        // gives back the original content byte for byte.
        QVERIFY(!opened.archive->packedIn());
        QCOMPARE(opened.archive->itemCount(), 1u);
        const QString out = base.filePath("out");
        QVERIFY(opened.archive->extract(out, {}, *opened.callbacks).ok());
        // The item's name is not checked; the test only requires that exactly one file comes out.
        const QStringList files = QDir(out).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readFile(out + "/" + files.first()), content);
    }

    void cutShortListsWhatItCanAndIsDamaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("compress");
        QTest::newRow("tar.gz") << "a.tar.gz"
                                << "gzip -c";
        QTest::newRow("tar.xz") << "a.tar.xz"
                                << "xz -c";
        QTest::newRow("tar.zst") << "a.tar.zst"
                                 << "zstd -q -c";
    }
    // The rows cover three of the compressors from the full-tree test.
    void cutShortListsWhatItCanAndIsDamaged()
    {
        QFETCH(QString, name);
        QFETCH(QString, compress);
        QTemporaryDir base;
        // Random data does not compress: the cut falls where the files are.
        for (int i = 0; i < 6; ++i)
            QVERIFY(writeFile(base.filePath(QString("src/f%1.bin").arg(i)), noise(64 * 1024, i)));
        // Six 64 KiB random files are put in a tar and compressed. Keeping the first 55% of the
        // compressed bytes then ends somewhere inside the later files. The listing must hold at
        // least two but fewer than all six, starting with f0.bin.
        QVERIFY(shell(base.path(), "tar -cf plain.tar -C src f0.bin f1.bin f2.bin f3.bin f4.bin "
                                   "f5.bin && " +
                                       compress + " plain.tar > full"));
        const QByteArray full = readFile(base.filePath("full"));
        // For example, a 400000-byte compressed file is cut to its first 220000 bytes.
        QVERIFY(writeFile(base.filePath(name), full.left(full.size() * 55 / 100)));

        std::atomic<bool> cancel{false};
        const WorkerArchive opened = openForWorker(base.filePath(name), std::nullopt, &cancel);
        QVERIFY2(opened.archive, qPrintable(opened.status.message));
        InArchive &archive = *opened.archive;
        QVERIFY(archive.packedIn());
        // The cut archive still opens and lists what precedes the cut, but it is flagged as
        // damaged.
        QVERIFY(archive.isDamaged());
        const QStringList paths = itemPaths(archive);
        QVERIFY2(paths.size() >= 2 && paths.size() < 6, qPrintable(paths.join(' ')));
        QCOMPARE(paths.first(), QStringLiteral("f0.bin"));

        const Status tested = archive.test({}, *opened.callbacks);
        // Testing and extracting both report Damaged. Extraction still writes the entries before
        // the cut, which the check below compares against their sources.
        QCOMPARE(tested.error, Error::Damaged);
        const QString out = base.filePath("out");
        const Status extracted = archive.extract(out, {}, *opened.callbacks);
        QCOMPARE(extracted.error, Error::Damaged);
        // The entries before the cut are whole.
        QCOMPARE(readFile(out + "/f0.bin"), readFile(base.filePath("src/f0.bin")));
    }

    // The tar holds a parent-relative name, an absolute name, a link leading out followed by a
    // file through that link, an absolute symlink, and a hard link to an absolute system path. One
    // ordinary file is included for comparison.
    void hostileEntriesStayInside()
    {
        QTemporaryDir base;
        QVERIFY(QDir().mkpath(base.filePath("outside")));
        TarBuilder tar;
        tar.addFile("../escape.txt", "parent");
        tar.addFile("/tmp/absolute-escape.txt", "absolute");
        tar.addFile("good/ok.txt", "fine");
        tar.addSymlink("link_out", "../outside");
        tar.addFile("link_out/through.txt", "through a link");
        tar.addSymlink("link_abs", base.filePath("outside"));
        tar.addHardlink("hard_abs", "/etc/hostname");
        QVERIFY(writeFile(base.filePath("archive.tar"), tar.finish()));
        // gzip makes the hostile tar go through the compressed-tar route rather than the plain
        // one.
        QVERIFY(shell(base.path(), "gzip -c archive.tar > archive.tar.gz"));

        std::atomic<bool> cancel{false};
        const WorkerArchive opened =
            openForWorker(base.filePath("archive.tar.gz"), std::nullopt, &cancel);
        QVERIFY2(opened.archive && opened.archive->packedIn(), qPrintable(opened.status.message));
        const QString root = base.filePath("root");
        const Status status = opened.archive->extract(root, {}, *opened.callbacks);
        // Refused entries do not fail the run: the status is ok, and they show up as warnings
        // instead.
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY2(escapedEntries(base.path()).isEmpty(),
                 qPrintable(escapedEntries(base.path()).join('\n')));
        QVERIFY(!QFileInfo::exists(base.filePath("outside/through.txt")));
        QCOMPARE(readFile(root + "/good/ok.txt"), QByteArray("fine"));
        // The absolute name lands inside, as a relative one.
        QCOMPARE(readFile(root + "/tmp/absolute-escape.txt"), QByteArray("absolute"));
        QVERIFY(!QFileInfo::exists("/tmp/absolute-escape.txt"));
        // Neither a link to an absolute folder nor a hard link to an absolute file is made as a
        // symlink inside the root.
        for (const char *refused : {"link_abs", "hard_abs"})
            QVERIFY2(!QFileInfo(root + "/" + refused).isSymLink(), refused);
        QVERIFY(!QFileInfo(root + "/link_out").isSymLink());
        // The dropped parent-relative entry is named in the warnings.
        QVERIFY(status.warnings.join('\n').contains("escape.txt"));
    }

    // The inner tar stores a name as raw bytes of a legacy code page. The opened archive flags
    // this, and after setNameCodePage(866) the first item's path reads back as the decoded text.
    void legacyNamesOfTheInnerTar()
    {
        QTemporaryDir base;
        TarBuilder tar;
        // "Привет.txt" in CP866, as a tar made on such a system stores it.
        tar.addRawFile(QByteArray("\x8f\xe0\xa8\xa2\xa5\xe2.txt"), "hello");
        QVERIFY(writeFile(base.filePath("plain.tar"), tar.finish()));
        QVERIFY(shell(base.path(), "gzip -c plain.tar > a.tar.gz"));

        std::atomic<bool> cancel{false};
        const WorkerArchive opened =
            openForWorker(base.filePath("a.tar.gz"), std::nullopt, &cancel);
        QVERIFY2(opened.archive && opened.archive->packedIn(), qPrintable(opened.status.message));
        QVERIFY(opened.archive->hasLegacyNames());
        opened.archive->setNameCodePage(866);
        QCOMPARE(opened.archive->item(0).path, QString::fromUtf8("Привет.txt"));
    }

    // The ar archive holds a version file and two compressed tars. It is not treated as a
    // compressed tar, so it lists exactly its three members. Each member, once extracted, opens as
    // a compressed tar, and the data member's tree, including its README link, matches the source.
    void debListsItsMembersAndEachTarOpens()
    {
        QTemporaryDir base;
        QVERIFY(writeFile(base.filePath("ctl/control"), "Package: sample\nVersion: 1.0\n"));
        QVERIFY(writeFile(base.filePath("data/usr/share/doc/sample/readme"), "sample package\n"));
        QVERIFY(QFile::link("readme", base.filePath("data/usr/share/doc/sample/README")));
        QVERIFY(writeFile(base.filePath("debian-binary"), "2.0\n"));
        QVERIFY(shell(base.path(), "tar -cf - -C ctl control | xz -c > control.tar.xz && "
                                   "tar -cf - -C data usr | zstd -q -c > data.tar.zst && "
                                   "ar rc sample.deb debian-binary control.tar.xz data.tar.zst"));

        std::atomic<bool> cancel{false};
        const WorkerArchive deb = openForWorker(base.filePath("sample.deb"), std::nullopt, &cancel);
        QVERIFY2(deb.archive, qPrintable(deb.status.message));
        QVERIFY(!deb.archive->packedIn());
        QCOMPARE(itemPaths(*deb.archive),
                 QStringList({"control.tar.xz", "data.tar.zst", "debian-binary"}));

        // A member taken out opens as its tree, like any compressed tar.
        const QString members = base.filePath("members");
        QVERIFY(deb.archive->extract(members, {}, *deb.callbacks).ok());
        const WorkerArchive data = openForWorker(members + "/data.tar.zst", std::nullopt, &cancel);
        QVERIFY2(data.archive && data.archive->packedIn(), qPrintable(data.status.message));
        const QString out = base.filePath("out");
        QVERIFY(data.archive->extract(out, {}, *data.callbacks).ok());
        const QStringList diffs = treeDifferences(base.filePath("data"), out);
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
        const WorkerArchive control =
            openForWorker(members + "/control.tar.xz", std::nullopt, &cancel);
        QVERIFY(control.archive && control.archive->packedIn());
        QCOMPARE(itemPaths(*control.archive), QStringList({"control"}));
    }

    // One row deletes b.txt. The other renames b.txt; newName is set to c.txt only when oldName is
    // non-empty.
    void deleteAndRenameAreRefused_data()
    {
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<QString>("oldName");
        QTest::newRow("delete") << QStringList{"b.txt"} << QString();
        QTest::newRow("rename") << QStringList() << "b.txt";
    }
    void deleteAndRenameAreRefused()
    {
        QFETCH(QStringList, remove);
        QFETCH(QString, oldName);
        QTemporaryDir base;
        TarBuilder tar;
        tar.addFile("a.txt", "first");
        tar.addFile("b.txt", "second");
        QVERIFY(writeFile(base.filePath("plain.tar"), tar.finish()));
        QVERIFY(shell(base.path(), "gzip -c plain.tar > a.tar.gz"));
        const QByteArray before = readFile(base.filePath("a.tar.gz"));

        bc::LibraryModifyParams params;
        params.archive = base.filePath("a.tar.gz");
        params.remove = remove;
        params.oldName = oldName;
        params.newName = oldName.isEmpty() ? QString() : QStringLiteral("c.txt");
        bc::LibraryModifyThread thread(params);
        QSignalSpy failed(&thread, &bc::LibraryModifyThread::failed);
        QSignalSpy modified(&thread, &bc::LibraryModifyThread::modified);
        thread.start();
        // Waits up to 30 seconds for the thread to end.
        QVERIFY(thread.wait(30000));
        QCOMPARE(modified.size(), 0);
        // Exactly one failure and no modification; the message must say the archive can only be
        // read.
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().first().toString().contains("can only be read"),
                 qPrintable(failed.first().first().toString()));
        // Not rewritten as a bare tar under the compressed name.
        QCOMPARE(readFile(base.filePath("a.tar.gz")), before);
        // Only plain.tar and a.tar.gz remain in base; no temporary or replacement file was left by
        // an attempted rewrite.
        QCOMPARE(QDir(base.path()).entryList(QDir::Files).size(), 2);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestSevenZipCompressedTar)
#include "test_sevenzip_compressed_tar.moc"
