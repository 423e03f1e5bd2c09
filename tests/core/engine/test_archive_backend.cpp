// Both backends report an attempt's end the same way: a wanted password, a failure with
// how it is shown, a kill; ended() once, after the workers. Real `arc` and real 7z.so.
#include "common/shell_run.h"
#include "core/engine/archive_backend.h"
#include "core/settings/strings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace bc;
using namespace bc::engine;

// Lets these enum types sit in QTest data columns and be held in the QVariant values that QFETCH
// and QCOMPARE use.
Q_DECLARE_METATYPE(bc::engine::Backend)
Q_DECLARE_METATYPE(bc::engine::BackendRun::Result)

namespace {

QString arcProgram()
{
    // The archiver's path comes only from BC_ARC; initTestCase stops the case when it is empty.
    return qEnvironmentVariable("BC_ARC");
}

// Selects which BackendRun factory makeRun calls for a row.
enum class Operation
{
    List,
    Test,
    Extract,
    Delete,
};

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestArchiveBackend : public QObject
{
    Q_OBJECT
private:
    // Archives built once for the whole case; never touched by a row.
    QTemporaryDir m_fixtures;
    // A fresh copy of the fixtures for each row, made in init and deleted in cleanup, so a delete
    // or extract in one row cannot affect the next.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Returns a run that has not started yet. Test gets the folder and the bare archive name; the
    // other operations get the full path. Extract writes into "out", made in init. Delete asks to
    // remove the entry a.bin.
    std::unique_ptr<BackendRun> makeRun(Backend kind, Operation operation, const QString &archive,
                                        const QString &password)
    {
        std::unique_ptr<ArchiveBackend> backend = makeBackend(kind);
        const QString full = path(archive);
        switch (operation) {
        case Operation::List:
            return backend->list(full, password);
        case Operation::Test:
            return backend->test({m_dir->path(), archive, password, {}});
        case Operation::Extract: {
            ExtractOrder order;
            order.archive = full;
            order.password = password;
            order.folder = path("out");
            return backend->extract(order);
        }
        case Operation::Delete:
            return backend->remove({full, {"a.bin"}, {}, password, {}});
        }
        // Reached only for a value outside the four enumerators.
        return nullptr;
    }

    // Every operation on both backends; the columns backend and operation come first.
    void addRows(const std::function<void(const char *, Backend, Operation)> &row)
    {
        const std::pair<const char *, Operation> operations[] = {{"list", Operation::List},
                                                                 {"test", Operation::Test},
                                                                 {"extract", Operation::Extract},
                                                                 {"delete", Operation::Delete}};
        // Yields eight rows, "console list", "library list" and so on, with the backend and
        // operation passed to the row callback.
        for (const auto &[name, operation] : operations) {
            row((QStringLiteral("console ") + name).toUtf8().constData(), Backend::Console,
                operation);
            row((QStringLiteral("library ") + name).toUtf8().constData(), Backend::Library,
                operation);
        }
    }

    static QString archiveFor(Backend backend, const QString &stem)
    {
        // Console rows work on the archives made by arc, library rows on those made by 7zz.
        return stem + (backend == Backend::Console ? ".arc" : ".7z");
    }

private slots:
    void initTestCase()
    {
        // Registered before any run or spy exists, so a FailureDisplay value can be held in a
        // QVariant.
        qRegisterMetaType<FailureDisplay>();
        QVERIFY2(!arcProgram().isEmpty(), "BC_ARC names the archiver");
        // Packing 6 MB twice per archiver is most of this test's time: the archives are
        // made once, and each row works on its own copies.
        QVERIFY(m_fixtures.isValid());
        // a.bin is 6,000,000 random bytes, so it barely compresses and takes long enough for a
        // stop to land mid-run. The enc archives need "secret": -hp for arc, -mhe=on for 7z.
        // junk.arc and junk.7z are the same 4096 random bytes. src is removed so only archives get
        // copied.
        QString script = QStringLiteral(
            "mkdir -p src && head -c 6000000 /dev/urandom > src/a.bin && printf b > src/b.txt "
            "&& "
            "ARC a \"$PWD/enc.arc\" a.bin b.txt \"-dp$PWD/src\" -hpsecret -y >/dev/null && "
            "ARC a \"$PWD/plain.arc\" a.bin b.txt \"-dp$PWD/src\" -y >/dev/null && "
            "(cd src && 7zz a -bd -mhe=on -psecret ../enc.7z a.bin b.txt >/dev/null) && "
            "(cd src && 7zz a -bd ../plain.7z a.bin b.txt >/dev/null) && "
            "head -c 4096 /dev/urandom > junk.arc && cp junk.arc junk.7z && rm -r src");
        // QString::replace changes every ARC placeholder into the quoted program path.
        script.replace("ARC", '"' + arcProgram() + '"');
        QVERIFY(test::runShell(m_fixtures.path(), script));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Copies every fixture into the row's own folder and creates the extract target "out".
        QVERIFY(test::runShell(m_dir->path(), "mkdir out && cp \"" + m_fixtures.path() + "\"/* ."));
    }

    void cleanup() { m_dir.reset(); }

    // A wrong password stops the attempt to ask: passwordNeeded once, no failure.
    void wrongPasswordIsAsked_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Operation>("operation");
        addRows([](const char *name, Backend backend, Operation operation) {
            QTest::newRow(name) << backend << operation;
        });
    }

    void wrongPasswordIsAsked()
    {
        QFETCH(Backend, backend);
        QFETCH(Operation, operation);
        const QString archive = archiveFor(backend, "enc");
        // Header-encrypted archives need the password even to list, so every operation hits the
        // wrong one.
        std::unique_ptr<BackendRun> run = makeRun(backend, operation, archive, "wrong");
        QSignalSpy asked(run.get(), &BackendRun::passwordNeeded);
        QSignalSpy failed(run.get(), &BackendRun::failed);
        QSignalSpy ended(run.get(), &BackendRun::ended);
        run->start();
        QVERIFY(ended.wait(30000));
        // The short wait gives any late duplicate ended or stray failed signal time to arrive
        // before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(run->result(), BackendRun::Result::PasswordNeeded);
        QVERIFY(!run->isRunning());
    }

    // A file that is no archive fails with the engine's way of showing it.
    void noArchiveFails_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Operation>("operation");
        addRows([](const char *name, Backend backend, Operation operation) {
            QTest::newRow(name) << backend << operation;
        });
    }

    void noArchiveFails()
    {
        QFETCH(Backend, backend);
        QFETCH(Operation, operation);
        std::unique_ptr<BackendRun> run =
            makeRun(backend, operation, archiveFor(backend, "junk"), {});
        QSignalSpy asked(run.get(), &BackendRun::passwordNeeded);
        QSignalSpy failed(run.get(), &BackendRun::failed);
        QSignalSpy ended(run.get(), &BackendRun::ended);
        run->start();
        QVERIFY(ended.wait(30000));
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(asked.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(run->result(), BackendRun::Result::Failed);
        QVERIFY(!run->failureText().isEmpty());
        QCOMPARE(failed.first().at(0).toString(), run->failureText());
        // The console backend reports this failure as a Box, the library backend as a Notice.
        QCOMPARE(run->failureDisplay(),
                 backend == Backend::Console ? FailureDisplay::Box : FailureDisplay::Notice);
    }

    // A stop ends the attempt once, without a result, a question or a failure, and the
    // archive is as it was.
    void stoppedRunEndsOnce_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("delayMs");
        addRows([](const char *name, Backend backend, Operation operation) {
            // Each operation gets two rows: a stop right after start and a stop after 20 ms, so 16
            // rows in all.
            for (int delay : {0, 20})
                QTest::addRow("%s, stop after %d ms", name, delay) << backend << operation << delay;
        });
    }

    void stoppedRunEndsOnce()
    {
        QFETCH(Backend, backend);
        QFETCH(Operation, operation);
        QFETCH(int, delayMs);
        const QString archive = archiveFor(backend, "plain");
        QByteArray before;
        // Digest of the archive before the run, compared afterwards to prove nothing was written.
        QVERIFY(test::runProgram(m_dir->path(), "sha256sum", {archive}, &before));
        std::unique_ptr<BackendRun> run = makeRun(backend, operation, archive, {});
        QSignalSpy asked(run.get(), &BackendRun::passwordNeeded);
        QSignalSpy failed(run.get(), &BackendRun::failed);
        QSignalSpy ended(run.get(), &BackendRun::ended);
        run->start();
        if (delayMs)
            QTest::qWait(delayMs);
        run->stop();
        // ended may already have fired inside stop(); waiting then would time out, so the count is
        // checked first.
        QVERIFY(ended.size() == 1 || ended.wait(30000));
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(asked.size(), 0);
        QCOMPARE(failed.size(), 0);
        // A stop that comes after the engine's last step is too late to undo it; only a
        // delete writes.
        const bool done = run->result() == BackendRun::Result::Completed;
        // A stop right after start must always give Incomplete; after 20 ms, a run that already
        // completed is accepted as well.
        if (delayMs == 0 || !done)
            QCOMPARE(run->result(), BackendRun::Result::Incomplete);
        QByteArray after;
        QVERIFY(test::runProgram(m_dir->path(), "sha256sum", {archive}, &after));
        // Only a completed delete may change the archive's bytes.
        if (!done || operation != Operation::Delete)
            QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(TestArchiveBackend)
#include "test_archive_backend.moc"
