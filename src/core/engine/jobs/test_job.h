#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>
#include <memory>
#include <optional>

namespace bc {
class LibraryTestThread;
namespace console {
class ProgressOutputHandler;
enum class ArchiveError;
} // namespace console
} // namespace bc

namespace bc::engine {

class ConsoleRun;

// What the Test command tests.
struct TestRequest
{
    QString folder;   // the archive's folder
    QString name;     // the archive's file name in it
    QString password; // empty: none known yet
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
};

// Tests one archive with the engine the table gives (the console archiver's "t", or the
// library decoding every item) and keeps the summary for the information window. A
// password the archive wants is asked and the test run again; a damaged archive, a file
// that is no archive and a failed run end as Failed with the message the user sees (an
// error box for the console archiver, a notice for the library). Nothing is written.
class TestJob final : public ArchiveJob
{
    Q_OBJECT
public:
    TestJob(TestRequest request, Questions &questions, QObject *parent = nullptr);
    ~TestJob() override;

    Backend backend() const { return m_backend; }
    // The folder and the name joined: how questions, messages and the summary name it.
    QString archivePath() const;

protected:
    void doStart() override;
    void doKill() override;

private:
    // Why an attempt stopped before its end.
    enum class Stop
    {
        None,
        Password,
        Failure,
    };

    void startConsole();
    void startLibrary();
    void stopAttempt(Stop reason, const QString &failure = {});
    void onConsoleError(console::ArchiveError kind);
    void onConsoleEnded();
    void onLibraryEnded();
    void onLibraryProgress(quint64 done, quint64 total);

    const TestRequest m_request;
    const Backend m_backend;
    Stop m_stop = Stop::None;
    QString m_failure;
    // Declared before the run, so the run (which feeds it) goes first.
    std::unique_ptr<console::ProgressOutputHandler> m_handler;
    std::unique_ptr<ConsoleRun> m_run;
    std::unique_ptr<LibraryTestThread> m_thread;
    std::optional<console::TPackInfo> m_passed; // what the library thread reported
};

} // namespace bc::engine
