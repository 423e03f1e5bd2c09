/*
 * Tests LibraryTestThread against real 7z and zip archives that the 7zz command builds in a
 * temporary folder. Each test runs the thread to its end and checks which of its signals arrived
 * and what they carried. The run helper collects every report into a Run, so tests compare the
 * sequence of "passed", "password" and "failed" words and the last progress pair. Damaged archives
 * are made by flipping bytes inside a sound archive after checking that it first passes.
 */
#include "common/shell_run.h"
#include "core/dialogs/progress_scaling.h"
#include "core/engine/sevenzip/workers/library_test_thread.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace bc;

namespace {

// Writes src/d/n.txt (seq 1 5000) and the one-byte src/x, then packs d and x from inside src, so
// entries are named d/n.txt and x. The extra options are joined with spaces into the 7zz command.
// The result is always named t.7z, even when an option such as -tzip changes the format. Returns
// whether the shell command succeeded.
bool make7z(const QString &folder, const QStringList &extra)
{
    return test::runShell(folder,
                          "mkdir -p src/d && seq 1 5000 > src/d/n.txt && printf x > src/x && "
                          "cd src && 7zz a -bd " +
                              extra.join(u' ') + " ../t.7z d x >/dev/null");
}

// What one run of the thread said, in order.
struct Run
{
    // One word is appended per end signal, in arrival order, so comparing with a one-element list
    // also proves no second end signal came.
    QStringList said; // "passed", "password", "failed"
    QStringList failures;
    console::OperationSummary summary;
    // Every (done, total) pair in arrival order; tests read only the last one.
    QList<QPair<quint64, quint64>> progress;
};

} // namespace

class TestLibraryTestThread : public QObject
{
    Q_OBJECT
private:
    // Runs the thread to its end, receiving its signals queued as a job does.
    static Run run(const QString &archive, const std::optional<QString> &password,
                   bool stoppedBefore = false)
    {
        Run result;
        QObject receiver;
        // The third argument is the exact text that failed carries when the file is not an
        // archive, as noArchiveIsReported checks.
        LibraryTestThread thread(archive, password, QStringLiteral("not an archive"));
        connect(&thread, &LibraryTestThread::progressChanged, &receiver,
                [&](quint64 done, quint64 total) {
                    result.progress.append({done, total});
                });
        connect(&thread, &LibraryTestThread::passwordNeeded, &receiver,
                [&] { result.said << "password"; });
        connect(&thread, &LibraryTestThread::failed, &receiver, [&](const QString &text) {
            result.said << "failed";
            result.failures << text;
        });
        connect(&thread, &LibraryTestThread::passed, &receiver,
                [&](const console::OperationSummary &summary) {
                    result.said << "passed";
                    result.summary = summary;
                });
        QSignalSpy finished(&thread, &QThread::finished);
        // A stop before start must leave the thread silent, which aStoppedTestSaysNothing checks.
        if (stoppedBefore)
            thread.stop();
        thread.start();
        // A timeout only warns; the test then fails on whatever signals did or did not arrive.
        if (!finished.wait(30000))
            qWarning("the test thread did not end");
        // The queued reports arrive before (or with) the queued end.
        QCoreApplication::processEvents();
        return result;
    }

private slots:
    void summaryOfAGoodArchive()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const Run result = run(dir.filePath("t.7z"), std::nullopt);
        QCOMPARE(result.said, QStringList{"passed"});
        // The archive holds the two files n.txt and x, so the count is "2".
        QCOMPARE(result.summary.outputFiles, QStringLiteral("2"));
        QCOMPARE(result.summary.archiveName, QString());
        // The bar ends full on the decoded bytes, not on the bytes read while opening.
        const quint64 unpacked =
            QFileInfo(dir.filePath("src/d/n.txt")).size() + QFileInfo(dir.filePath("src/x")).size();
        QVERIFY(!result.progress.isEmpty());
        const auto [done, total] = result.progress.last();
        // Both sides are scaled, so only the bar position has to match. For example, n.txt from
        // seq 1 5000 is 18+270+3600+20005 = 23893 bytes and x is 1 byte, giving unpacked = 23894.
        QCOMPARE(scaleLibraryProgress(done, total), scaleLibraryProgress(unpacked, unpacked));
        // With the sizes above, this expects "23894 bytes".
        QCOMPARE(result.summary.inputSize, QString::number(unpacked) + " bytes");
    }

    void aStoppedTestSaysNothing()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        QCOMPARE(run(dir.filePath("t.7z"), std::nullopt, true).said, QStringList());
    }

    void encryptedNamesNeedThePassword()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {"-mhe=on", "-psecret"}));
        // -mhe=on also encrypts the names, so without a password the archive cannot even be read
        // and the thread asks for one.
        QCOMPARE(run(dir.filePath("t.7z"), std::nullopt).said, QStringList{"password"});
        QCOMPARE(run(dir.filePath("t.7z"), QStringLiteral("secret")).said, QStringList{"passed"});
    }

    // The names are readable without the password; the data is not.
    void encryptedDataNeedsThePassword_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("7z") << QStringList{"-psecret"};
        // This row writes a zip into the file named t.7z, so the format has to come from the
        // content, not the name.
        QTest::newRow("zip ZipCrypto") << QStringList{"-tzip", "-psecret", "-mem=ZipCrypto"};
        QTest::newRow("zip AES-256") << QStringList{"-tzip", "-psecret", "-mem=AES256"};
    }
    void encryptedDataNeedsThePassword()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        const QString archive = dir.filePath("t.7z");
        // A missing and a wrong password both end in a request, never in a failure.
        for (const std::optional<QString> &password :
             {std::optional<QString>(), std::optional<QString>("wrong")})
            QCOMPARE(run(archive, password).said, QStringList{"password"});
        QCOMPARE(run(archive, QStringLiteral("secret")).said, QStringList{"passed"});
    }

    // Headers intact, one item's data spoilt: the test fails naming that item.
    void damagedDataIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        // Stored: the marker's bytes lie in the archive as they are and can be spoilt there.
        QTest::newRow("7z stored") << "t.7z"
                                   << "-m0=Copy -ms=off"
                                   << "d/bad.txt"
                                   << "CRC error";
        QTest::newRow("zip stored") << "t.zip"
                                    << "-tzip -mx0"
                                    << "d/bad.txt"
                                    << "CRC error";
        // Compressed: the middle of one large item's packed data.
        QTest::newRow("7z LZMA") << "t.7z"
                                 << ""
                                 << "big.txt"
                                 << "";
    }
    // Rows with a reason pack good.txt and folder d and spoil the marker line. The row with an
    // empty reason packs only big.txt, spoils the middle of the archive, and expects just
    // "big.txt: " in the text.
    void damagedDataIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, options);
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString archive = dir.filePath(name);
        QVERIFY(test::runShell(
            dir.path(),
            "mkdir -p src/d && printf 'good\n' > src/good.txt && "
            "{ echo BADDATA-MARKER; seq 1 300; } > src/d/bad.txt && seq 1 200000 > src/big.txt && "
            "cd src && 7zz a -bd " +
                options + " ../" + name + (reason.isEmpty() ? " big.txt" : " good.txt d") +
                " >/dev/null"));
        QCOMPARE(run(archive, std::nullopt).said, QStringList{"passed"}); // sound before

        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The marker is found only in stored rows; the LZMA row uses the middle byte, for example
        // 5000 for a 10000-byte archive.
        const qsizetype at =
            reason.isEmpty() ? bytes.size() / 2 : bytes.indexOf(QByteArray("BADDATA-MARKER"));
        // indexOf gives -1 when the marker is absent, which fails here instead of writing before
        // the buffer.
        QVERIFY(at > 0);
        // Bitwise NOT changes every one of the eight bytes, so the damage cannot happen to leave a
        // byte as it was.
        for (qsizetype i = at; i < at + 8; ++i)
            bytes[i] = char(~bytes.at(i));
        QVERIFY(file.seek(0));
        // The same number of bytes is written back from offset 0, so the archive keeps its length
        // and its headers stay valid.
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        const Run result = run(archive, std::nullopt);
        QCOMPARE(result.said, QStringList{"failed"});
        const QString text = result.failures.first();
        // Expected shape for a stored row: "The archive <path> failed the test: ... d/bad.txt: CRC
        // error".
        QVERIFY2(text.startsWith("The archive " + archive + " failed the test: ") &&
                     text.contains(entry + ": " + reason),
                 qPrintable(text));
    }

    void noArchiveIsReported()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.zip"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Five thousand 'j' bytes under a .zip name: the extension alone does not make the file an
        // archive.
        junk.write(QByteArray(5000, 'j'));
        junk.close();
        const Run result = run(junk.fileName(), std::nullopt);
        QCOMPARE(result.said, QStringList{"failed"});
        QCOMPARE(result.failures, QStringList{"not an archive"});
    }
};

QTEST_GUILESS_MAIN(TestLibraryTestThread)
#include "test_library_test_thread.moc"
