// Small files packed together into shared blocks: round trips, reading one
// file out of the middle, deleting and replacing inside a shared block, and
// archives of the first format version (made by arc before shared blocks).
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "arc_test_support.h"

namespace {

const QString kFixtures = QStringLiteral(ARC_FIXTURES);

// The content of big.txt in the fixtures (two blocks at -m1).
QByteArray fixtureBigText()
{
    QByteArray b;
    for (int i = 0; i < 180000; ++i)
        b += "line " + QByteArray::number(i % 1000).rightJustified(3, '0') + " of the old format\n";
    return b;
}

// `count` small files that differ only in a short header, so packed together
// they shrink to little more than one copy; packed one by one they would not.
void makeSmallFiles(const QString &root, int count)
{
    QRandomGenerator rng(7);
    QByteArray chunk(3000, Qt::Uninitialized);
    for (char &c : chunk)
        c = char(rng.generate());
    for (int i = 0; i < count; ++i)
        writeFile(root + QString("/dir%1/file%2.bin").arg(i % 7).arg(i),
                  "file " + QByteArray::number(i) + "\n" + chunk);
}

quint64 numberAfter(const QString &keyword, const QString &line)
{
    return tokenAfter(keyword, line).remove(',').toULongLong();
}

} // namespace

class TestArcSolid : public QObject
{
    Q_OBJECT

private slots:
    void firstVersionArchivesStayReadable_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("password");
        QTest::newRow("zstd") << "v1-m1.arc" << QStringList();
        QTest::newRow("lzma2") << "v1-m4.arc" << QStringList();
        QTest::newRow("names encrypted") << "v1-hp.arc" << QStringList{"-pfixture"};
    }
    void firstVersionArchivesStayReadable()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, password);
        QTemporaryDir tmp;
        const QString archive = tmp.path() + "/old.arc";
        QVERIFY(QFile::copy(kFixtures + "/" + fixture, archive));
        QCOMPARE(readFile(archive).mid(8, 2), QByteArray("\x01\x00", 2)); // really version 1

        const ArcRun t = runArc(QStringList{"t", archive} << password);
        QVERIFY2(t.exitCode == 0, t.out);
        const ArcRun x = runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out"} << password);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + "/out/big.txt"), fixtureBigText());
        QCOMPARE(readFile(tmp.path() + "/out/docs/readme.txt"),
                 QByteArray("Archives of the first format version stay readable.\n"));
        QCOMPARE(readFile(tmp.path() + QString::fromUtf8("/out/docs/sub/Приве́т.txt")),
                 QByteArray("non-ASCII name\n"));
        QVERIFY(QFileInfo(tmp.path() + "/out/docs/sub/empty.dat").isFile());

        // Changing it writes the current version; the old entries come along.
        writeFile(tmp.path() + "/new/added.txt", "added later\n");
        const ArcRun a =
            runArc(QStringList{"a", archive, "-dp" + tmp.path() + "/new", "added.txt"} << password);
        QVERIFY2(a.exitCode == 0, a.out);
        const ArcRun d = runArc(QStringList{"d", archive, "docs/readme.txt"} << password);
        QVERIFY2(d.exitCode == 0, d.out);
        QCOMPARE(readFile(archive).mid(8, 2), QByteArray("\x02\x00", 2));
        const ArcRun again =
            runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/again"} << password);
        QVERIFY2(again.exitCode == 0, again.out);
        QCOMPARE(readFile(tmp.path() + "/again/big.txt"), fixtureBigText());
        QCOMPARE(readFile(tmp.path() + "/again/added.txt"), QByteArray("added later\n"));
        QVERIFY(!QFile::exists(tmp.path() + "/again/docs/readme.txt"));
        QCOMPARE(readFile(tmp.path() + QString::fromUtf8("/again/docs/sub/Приве́т.txt")),
                 QByteArray("non-ASCII name\n"));
    }

    void smallFilesShareBlocks_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("-m1") << QStringList{"-m1"};
        QTest::newRow("-m4") << QStringList{"-m4"};
        QTest::newRow("-m2 data encrypted") << QStringList{"-m2", "-pk"};
        QTest::newRow("-m3 names encrypted") << QStringList{"-m3", "-hpk"};
    }
    void smallFilesShareBlocks()
    {
        QFETCH(QStringList, switches);
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        const int count = 400;
        makeSmallFiles(src, count);
        makeSampleTree(src + "/sample");
        // Larger than a -m1 block: a run of its own amid the shared ones.
        QByteArray big;
        for (int i = 0; big.size() <= (5 << 20); ++i)
            big += "big " + QByteArray::number(i) + "\n";
        writeFile(src + "/dir3/big.txt", big);
        const QString archive = tmp.path() + "/s.arc";
        const ArcRun a = runArc(QStringList{"a", archive, "-dp" + src, "."} << switches);
        QVERIFY2(a.exitCode == 0, a.out);
        const qint64 archiveSize = QFileInfo(archive).size();
        // Alone, each small file would keep its 3,000 random bytes (and
        // random.bin its 300,000): 1.5 MB at least; together they keep one copy.
        QVERIFY2(archiveSize < 300000 + count * 3000 / 2, QByteArray::number(archiveSize));

        const ArcRun t = runArc(QStringList{"t", archive} << switches);
        QVERIFY2(t.exitCode == 0, t.out);
        // Shared blocks are counted once: the packed size is what the archive holds.
        const QStringList lines = countedLines(t.out);
        QVERIFY2(lines.size() >= 3, t.out);
        const quint64 packed = numberAfter("files,", lines[1]);
        QVERIFY2(packed > 0 && packed < quint64(archiveSize), qPrintable(lines[1]));
        QCOMPARE(numberAfter("files,", lines[2]), packed);

        const ArcRun x = runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out"} << switches);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(treeDifference(src, tmp.path() + "/out"), QString());

        // One file out of the middle of a shared block, and one from the next.
        const ArcRun one = runArc(QStringList{"e", archive, "dir5/file201.bin", "dir3/big.txt",
                                              "-dp" + tmp.path() + "/one"}
                                  << switches);
        QVERIFY2(one.exitCode == 0, one.out);
        QCOMPARE(QDir(tmp.path() + "/one").entryList(QDir::Files).size(), 2);
        QCOMPARE(readFile(tmp.path() + "/one/file201.bin"), readFile(src + "/dir5/file201.bin"));
        QCOMPARE(readFile(tmp.path() + "/one/big.txt"), big);
    }

    void changingASharedBlockKeepsItsNeighbours_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QByteArray>("input"); // what standard input answers
        QTest::newRow("plain") << QStringList{"-m0"} << QByteArray();
        QTest::newRow("data encrypted, password asked")
            << QStringList{"-m0", "-pk"} << QByteArray("k\n");
        QTest::newRow("names encrypted") << QStringList{"-m1", "-hpk"} << QByteArray();
    }
    void changingASharedBlockKeepsItsNeighbours()
    {
        QFETCH(QStringList, switches);
        QFETCH(QByteArray, input);
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        const QByteArray marker = "THE-DELETED-FILE-MUST-LEAVE-NO-TRACE";
        writeFile(src + "/a.txt", "first neighbour\n");
        writeFile(src + "/secret.txt", marker + "\n");
        writeFile(src + "/c.txt", "second neighbour\n");
        writeFile(src + "/d.txt", "replaced later\n");
        const QString archive = tmp.path() + "/c.arc";
        QCOMPARE(runArc(QStringList{"a", archive, "-dp" + src, "."} << switches).exitCode, 0);
        if (!switches.contains("-pk"))
            QVERIFY(readFile(archive).contains(marker) == switches.contains("-m0"));

        // With only the data encrypted, the password is asked for only to pack again.
        QStringList reading = switches.filter("-hp");
        const ArcRun d = runArc(QStringList{"d", archive, "secret.txt"} << reading, input);
        QVERIFY2(d.exitCode == 0, d.out);
        QVERIFY(!readFile(archive).contains(marker));

        writeFile(src + "/d.txt", "replaced now, longer than before\n");
        const ArcRun a = runArc(QStringList{"a", archive, "-dp" + src, "d.txt"} << switches);
        QVERIFY2(a.exitCode == 0, a.out);

        const ArcRun x = runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out"} << switches);
        QVERIFY2(x.exitCode == 0, x.out);
        QFile::remove(src + "/secret.txt");
        QCOMPARE(treeDifference(src, tmp.path() + "/out"), QString());
        QVERIFY2(runArc(QStringList{"t", archive} << switches).exitCode == 0, "test after changes");
    }
};

QTEST_GUILESS_MAIN(TestArcSolid)
#include "test_arc_solid.moc"
