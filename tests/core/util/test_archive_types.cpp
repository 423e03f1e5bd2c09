/*
 * Tests detectArchiveType and the extension table helpers isArchByExt and isKnownArchiveExt.
 * detectArchiveType reads the start of a file to choose an archive extension and tell whether the
 * contents are encrypted. It returns the encrypted flag and writes the extension, dot included,
 * into its second argument. Hand-built byte blocks cover each signature and the fall-backs to the
 * file's own extension, while real archives made by the 7zz tool cover what it writes. All files
 * live in one temporary folder, which initTestCase fills with three text payloads for 7zz.
 */
#include "core/util/archive_types.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using namespace bc;

namespace {

// `head` followed by `fill` up to `size` bytes.
QByteArray padded(const QByteArray &head, char fill, int size = 100)
{
    // A head already as long as size is returned whole, never cut; the default of 100 bytes is the
    // least size that detection reads, as the 99-byte row shows.
    QByteArray out = head;
    if (out.size() < size)
        out.append(size - out.size(), fill);
    return out;
}

// A block that never passes the tar heuristic (it holds a control byte), so a fixture that
// must fall through to the file's own extension really does.
QByteArray notTar(const QByteArray &head)
{
    // The control byte follows the head and the block is filled with 'x' to 100 bytes, so the
    // signature still starts it.
    return padded(head + QByteArray(1, '\x01'), 'x');
}

QByteArray sevenZipStart(quint64 nextHeaderOffset)
{
    // Eight signature bytes, then fixed fields: the offset is little-endian at bytes 12 to 19 and
    // the block is 32 bytes long, so the next header begins at 32 + offset.
    QByteArray b("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    b.append(4, '\0'); // start header CRC (not checked)
    char offset[8];
    qToLittleEndian<quint64>(nextHeaderOffset, offset);
    b.append(offset, 8);
    b.append(12, '\0'); // next header size and CRC
    return b;
}

} // namespace

class TestArchiveTypes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_sevenZip;

    // Any failure to write a fixture is fatal, since every later check would read the wrong bytes.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    void run7zz(const QStringList &args)
    {
        QProcess p;
        // Runs in the temporary folder so relative archive and input names resolve there; a
        // non-zero exit fails the test with the tool's error output.
        p.setWorkingDirectory(m_dir.path());
        p.start(m_sevenZip, args);
        QVERIFY2(p.waitForFinished(60000), "7zz did not finish");
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAllStandardError().constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tool must be on the PATH; the payload is 64 near-identical lines so it compresses,
        // and more1 and more2 differ from it only in their last word.
        m_sevenZip = QStandardPaths::findExecutable(QStringLiteral("7zz"));
        QVERIFY2(!m_sevenZip.isEmpty(), "Debian's 7zz (package 7zip) is needed");
        QByteArray payload;
        for (int i = 0; i < 64; ++i)
            payload += "line " + QByteArray::number(i) + " of a small text that compresses\n";
        writeFile(QStringLiteral("payload.txt"), payload);
        writeFile(QStringLiteral("more1.txt"), payload + "one");
        writeFile(QStringLiteral("more2.txt"), payload + "two");
    }

    void signatureFixtures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("encrypted");

        // The two headers differ only in their last byte, and only the one with it set is expected
        // to report encryption.
        QByteArray rarPlain("Rar!\x1A\x07\x00\xCF\x90\x73\x00", 11);
        QByteArray rarLocked("Rar!\x1A\x07\x00\xCF\x90\x73\x80", 11);
        QTest::newRow("rar4") << "a.bin" << padded(rarPlain, '\x02') << ".rar" << false;
        QTest::newRow("rar4 password flag")
            << "a.bin" << padded(rarLocked, '\x02') << ".rar" << true;
        // Rows that expect the file's own extension use notTar, so neither a signature nor the tar
        // heuristic can claim the block.
        QTest::newRow("rar5 falls through")
            << "a.bin" << notTar(QByteArray("Rar!\x1A\x07\x01\x00", 8)) << ".bin" << false;
        QTest::newRow("zip") << "a.dat" << padded("PK\x03\x04", '\x02') << ".zip" << false;
        QTest::newRow("gzip") << "a.bin" << padded("\x1F\x8B\x08", '\x02') << ".gz" << false;
        QTest::newRow("xz") << "a.bin"
                            << padded(QByteArray("\xFD"
                                                 "7zXZ\x00",
                                                 6),
                                      '\x02')
                            << ".xz" << false;
        // Only the block-size-9 header is expected to be recognized; the block-size-1 row keeps
        // .bin.
        QTest::newRow("bzip2 block size 9")
            << "a.bin" << padded("BZh91AY&SY", '\x02') << ".bz2" << false;
        QTest::newRow("bzip2 block size 1") << "a.bin" << notTar("BZh11AY&SY") << ".bin" << false;
        QTest::newRow("cpio") << "a.bin" << padded("070707", '\x02') << ".cpio" << false;
        QTest::newRow("wim") << "a.bin" << padded(QByteArray("MSWIM\0\0\0", 8), '\x02') << ".wim"
                             << false;
        QTest::newRow("arj") << "a.bin" << padded("\x60\xEA", '\x02') << ".arj" << false;
        QTest::newRow("lzma") << "a.bin" << padded(QByteArray("\x5D\0\0", 3), '\x02') << ".lzma"
                              << false;
        QTest::newRow("cab") << "a.bin" << padded(QByteArray("MSCF\0\0\0\0", 8), '\x02') << ".cab"
                             << false;
        // With the last of the eight header bytes non-zero, the signature is rejected and the file
        // keeps .bin.
        QTest::newRow("cab with a reserved field set")
            << "a.bin" << notTar(QByteArray("MSCF\0\0\0\x01", 8)) << ".bin" << false;
        QTest::newRow("compress") << "a.bin" << padded("\x1F\x9D\x90", '\x02') << ".z" << false;
        QTest::newRow("rpm") << "a.bin" << padded("\xED\xAB\xEE\xDB", '\x02') << ".rpm" << false;
        QTest::newRow("deb") << "a.bin" << padded("!<arch>\ndebian-binary   1", '\x02') << ".deb"
                             << false;
        QTest::newRow("other unix archive")
            << "a.a" << padded("!<arch>\nlibfoo.o/       ", ' ') << ".a" << false;
        QTest::newRow("executable") << "setup.exe" << padded("MZ\x90", '\x02') << ".hxs" << false;
        QTest::newRow("lzh") << "a.bin" << padded("\x20\x5F-lz5-", '\x02') << ".lzh" << false;
        QTest::newRow("lha") << "a.bin" << padded("\x20\x5F-lh5-", '\x02') << ".lha" << false;
        QTest::newRow("other lha method") << "a.bin" << notTar("\x20\x5F-lx5-") << ".bin" << false;
        // Printable text padded with zero bytes is taken for tar; text padded with spaces is too
        // unless it holds a line break, and a zero first byte is not.
        QTest::newRow("tar heuristic")
            << "a.bin" << padded("docs/readme.txt", '\0') << ".tar" << false;
        QTest::newRow("text without line breaks")
            << "notes.txt" << padded("Just one long line of plain words", ' ') << ".tar" << false;
        QTest::newRow("text with a line break")
            << "notes.txt" << padded("Two lines\nof text", ' ') << ".txt" << false;
        QTest::newRow("first byte zero")
            << "a.bin" << padded(QByteArray("\0abc", 4), ' ') << ".bin" << false;
        // One byte short of the 100-byte minimum, a valid zip start is ignored and .dat kept.
        QTest::newRow("99 bytes keep their extension")
            << "a.dat" << padded("PK\x03\x04", '\x02', 99) << ".dat" << false;
        // With no dot in the file name itself the extension is empty, even when the folder name
        // holds one.
        QTest::newRow("no extension") << "README" << notTar("hello") << "" << false;
        QTest::newRow("dot in the folder only") << "sub.d/README" << notTar("hello") << "" << false;

        // 7z: the byte at 32 + next-header offset decides.
        QByteArray encoded = sevenZipStart(70);
        // Offset 70 puts the deciding byte at 32 + 70 = 102: the block is padded to 102 bytes and
        // the marker is appended as byte 102.
        encoded = padded(encoded, '\x02', 32 + 70);
        encoded.append('\x17');
        QTest::newRow("7z encoded header") << "a.bin" << encoded << ".7z" << true;
        QByteArray plain = sevenZipStart(70);
        plain = padded(plain, '\x02', 32 + 70);
        // With 0x01 in the same place the header counts as plain and no encryption is reported.
        plain.append('\x01');
        QTest::newRow("7z plain header") << "a.bin" << plain << ".7z" << false;
        // Offset 5000 points past the 200-byte file, and an offset near 2^64 would wrap when 32 is
        // added; both times the signature is dropped and the own extension kept.
        QTest::newRow("7z next header past the end")
            << "a.bin" << padded(sevenZipStart(5000), '\x02', 200) << ".bin" << false;
        QTest::newRow("7z offset that would wrap around")
            << "a.bin" << padded(sevenZipStart(0xFFFFFFFFFFFFFFF0ULL), '\x02', 200) << ".bin"
            << false;
        // Offset 67 gives 32 + 67 = 99, the last byte of a 100-byte block, which the fill sets to
        // the encoded row's marker; a marker in the final byte must still count.
        QTest::newRow("7z signature, 100 bytes, offset to its last byte")
            << "a.bin" << padded(sevenZipStart(67), '\x17') << ".7z" << true;
    }

    void signatureFixtures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        QFETCH(bool, encrypted);
        // A name with a folder needs that folder made first.
        if (name.contains(u'/'))
            QVERIFY(QDir(m_dir.path()).mkpath(name.section(u'/', 0, 0)));
        const QString path = writeFile(name, bytes);
        // Preset to a sentinel so that a detection which never writes the extension is caught.
        QString found = QStringLiteral("unset");
        QCOMPARE(detectArchiveType(path, found), encrypted);
        QCOMPARE(found, ext);
        // Removed after each row; a row that fails returns earlier and leaves its file.
        QFile::remove(path);
    }

    void missingFileKeepsItsExtension()
    {
        QString found;
        // A file that does not exist reports no encryption and keeps its extension as written,
        // case included.
        QCOMPARE(detectArchiveType(m_dir.filePath(QStringLiteral("gone.Zip")), found), false);
        QCOMPARE(found, QStringLiteral(".Zip"));
    }

    void specialFilesAreNotRead()
    {
        // A pipe named like an archive: reading it would wait for a writer forever.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.zip"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QString found;
        // Detection must not read the pipe and keeps .zip from the name; a folder is refused as
        // well.
        QCOMPARE(detectArchiveType(fifo, found), false);
        QCOMPARE(found, QStringLiteral(".zip"));
        QCOMPARE(detectArchiveType(m_dir.path(), found), false); // a folder
    }

    void archivesMadeBy7zz_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("encrypted");

        QTest::newRow("7z with encrypted headers")
            << "locked.7z" << QStringList{"-t7z", "-mhe=on", "-pSecret1"} << ".7z" << true;
        QTest::newRow("7z with a plain header")
            << "plain.7z" << QStringList{"-t7z", "-mhc=off"} << ".7z" << false;
        // A merely compressed header carries the same marker (7-Zip leaves the header of a
        // single small file uncompressed, so add three).
        QTest::newRow("7z with a compressed header")
            << "packed.7z" << QStringList{"-t7z", "more1.txt", "more2.txt"} << ".7z" << true;
        // Encrypting only the data under a plain header is not reported, so the flag follows the
        // header alone.
        QTest::newRow("7z encrypted data, plain header")
            << "data-only.7z" << QStringList{"-t7z", "-mhc=off", "-pSecret1"} << ".7z" << false;
        // Recognition goes by the contents, so an archive with a misleading name still gets its
        // format's extension.
        QTest::newRow("zip named .dat") << "archive.dat" << QStringList{"-tzip"} << ".zip" << false;
        QTest::newRow("gzip named .bin") << "g.bin" << QStringList{"-tgzip"} << ".gz" << false;
        QTest::newRow("xz named .bin") << "x.bin" << QStringList{"-txz"} << ".xz" << false;
        QTest::newRow("bzip2 named .bin") << "b.bin" << QStringList{"-tbzip2"} << ".bz2" << false;
        QTest::newRow("tar named .bin") << "t.bin" << QStringList{"-ttar"} << ".tar" << false;
        QTest::newRow("wim named .bin") << "w.bin" << QStringList{"-twim"} << ".wim" << false;
    }

    void archivesMadeBy7zz()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(QString, ext);
        QFETCH(bool, encrypted);
        // Options first; extra input files may follow them in the list.
        QStringList args{"a", "-y"};
        QStringList inputs{"payload.txt"};
        for (const QString &option : options)
            (option.startsWith(u'-') ? args : inputs) << option;
        run7zz(args << name << inputs);
        // A QVERIFY inside run7zz returns only from the helper, so a failed run is checked here
        // before a missing archive is read.
        if (QTest::currentTestFailed())
            return;
        const QString path = m_dir.filePath(name);
        QString found;
        QCOMPARE(detectArchiveType(path, found), encrypted);
        QCOMPARE(found, ext);
    }

    void shortZipKeepsItsExtension()
    {
        run7zz({"a", "-y", "-tzip", "short.dat", "payload.txt"});
        const QString path = m_dir.filePath(QStringLiteral("short.dat"));
        QFile f(path);
        // The zip must be over 100 bytes before it is cut to 90, so only its size keeps it from
        // being detected.
        QVERIFY(f.size() > 100);
        QVERIFY(f.resize(90));
        QString found;
        QCOMPARE(detectArchiveType(path, found), false);
        QCOMPARE(found, QStringLiteral(".dat"));
    }

    void extensionTable()
    {
        const QStringList &table = archiveExtensions();
        // The table holds 29 lower-case names without dots, from "arc" to "msi".
        QCOMPARE(table.size(), 29);
        QCOMPARE(table.first(), QStringLiteral("arc"));
        QCOMPARE(table.last(), QStringLiteral("msi"));
        for (const QString &ext : table)
            QCOMPARE(ext, ext.toLower());
    }

    void knownExtensions_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("archive");
        // isArchByExt looks only at the text after the last dot of the final path element, matched
        // in any case.
        QTest::newRow("lower") << "a.7z" << true;
        QTest::newRow("upper") << "BACKUP.ZIP" << true;
        QTest::newRow("last extension counts") << "a.tar.gz" << true;
        QTest::newRow("single letter") << "old.Z" << true;
        QTest::newRow("not an archive") << "a.txt" << false;
        QTest::newRow("name equal to an extension") << "zip" << false;
        QTest::newRow("extension only as a folder") << "a.zip/readme" << false;
        QTest::newRow("partial extension") << "a.ta" << false;
        QTest::newRow("longer extension") << "a.zipx" << false;
        QTest::newRow("trailing dot") << "a.zip." << false;
    }

    void knownExtensions()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, archive);
        QCOMPARE(isArchByExt(fileName), archive);
        const qsizetype dot = fileName.lastIndexOf(u'.');
        // The same suffix, dot included, must give the same answer from isKnownArchiveExt; names
        // without a dot and a dot inside a folder are left out, and "a.zip." passes just ".".
        if (dot >= 0 && !fileName.mid(dot).contains(u'/'))
            QCOMPARE(isKnownArchiveExt(fileName.mid(dot)), archive);
    }

    void knownExtNeedsTheDot()
    {
        // The dot is required and case is ignored, so "zip" and an empty string are refused while
        // ".Rar" is known.
        QVERIFY(!isKnownArchiveExt(QStringLiteral("zip")));
        QVERIFY(!isKnownArchiveExt(QString()));
        QVERIFY(isKnownArchiveExt(QStringLiteral(".Rar")));
    }
};

QTEST_GUILESS_MAIN(TestArchiveTypes)
#include "test_archive_types.moc"
