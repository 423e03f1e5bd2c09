#include "core/engine/jobs/test_job.h"

#include "core/dialogs/progress_scaling.h"
#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_run.h"
#include "core/engine/console/progress_output_handler.h"
#include "core/engine/questions.h"
#include "core/engine/sevenzip/workers/library_test_thread.h"
#include "core/settings/strings.h"
#include "core/util/path_utils.h"

namespace bc::engine {

TestJob::TestJob(TestRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Test, m_request.name).value_or(Backend::Library))
{
    setPassword(m_request.password);
}

TestJob::~TestJob()
{
    // The run and the thread call back into this job; both end before its members go.
    m_run.reset();
    m_thread.reset();
}

QString TestJob::archivePath() const
{
    return JoinPath(FolderPathText(m_request.folder), m_request.name);
}

void TestJob::doStart()
{
    m_stop = Stop::None;
    m_failure.clear();
    m_passed.reset();
    if (m_backend == Backend::Console)
        startConsole();
    else
        startLibrary();
}

void TestJob::doKill()
{
    if (m_run)
        m_run->kill();
    if (m_thread)
        m_thread->stop();
}

void TestJob::stopAttempt(Stop reason, const QString &failure)
{
    // The first reason stands: what the archiver writes while it dies says nothing more.
    if (m_stop != Stop::None)
        return;
    m_stop = reason;
    m_failure = failure;
    if (m_run)
        m_run->kill();
    if (m_thread)
        m_thread->stop();
}

void TestJob::startConsole()
{
    if (!m_run) {
        m_run = std::make_unique<ConsoleRun>();
        m_handler = std::make_unique<console::ProgressOutputHandler>(
            console::ConsoleOperation::Test, m_run->sink());
        connect(m_run.get(), &ConsoleRun::percentChanged, this,
                [this](int percent) { emit progressChanged(percent, 100); });
        connect(m_run.get(), &ConsoleRun::fileChanged, this, &ArchiveJob::fileChanged);
        connect(m_run.get(), &ConsoleRun::sizeChanged, this, &ArchiveJob::sizeChanged);
        connect(m_run.get(), &ConsoleRun::busy, this, &ArchiveJob::busy);
        connect(m_run.get(), &ConsoleRun::passwordRequested, this,
                [this] { stopAttempt(Stop::Password); });
        connect(m_run.get(), &ConsoleRun::errorReported, this, &TestJob::onConsoleError);
        connect(m_run.get(), &ConsoleRun::ended, this, &TestJob::onConsoleEnded);
    }
    m_handler->reset();
    const QString programFolder =
        m_request.programFolder.isEmpty()
            ? console::programFolder()
            : ExcludeTrailingBackslashes(m_request.programFolder) + QLatin1Char('/');
    m_run->start(console::testCommandLine(programFolder, FolderPathText(m_request.folder),
                                          {m_request.name}, password()),
                 [this](const QString &chunk) { m_handler->handleChunk(chunk); });
}

void TestJob::onConsoleError(console::ArchiveError kind)
{
    const QString label = archivePath();
    QString text;
    switch (kind) {
    case console::ArchiveError::NotArchive:
        text = tr("File %s damaget or not archive");
        break;
    case console::ArchiveError::Damaged:
        text = tr("Archive %s damaged");
        break;
    case console::ArchiveError::Other:
        // Not damage (a full disk, a question it could not ask): the archiver's own words.
        text = tr("Testing %s failed");
        break;
    }
    text.replace(QLatin1String("%s"), label);
    // The run keeps the line before the parser reports it: this is the line just read.
    if (kind == console::ArchiveError::Other && !m_run->lastErrorLine().isEmpty())
        text += u'\n' + m_run->lastErrorLine();
    stopAttempt(Stop::Failure, text);
}

void TestJob::onConsoleEnded()
{
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    switch (m_stop) {
    case Stop::Password:
        retryWithPassword(archivePath());
        return;
    case Stop::Failure:
        finish(JobOutcome::Failed, m_failure);
        return;
    case Stop::None:
        break;
    }
    // A run that failed without an error line is no passed test.
    if (!console::ArchiverSucceeded(m_run->exitCode())) {
        finish(JobOutcome::Failed, console::ArchiverFailureText(m_run->exitCode()));
        return;
    }
    mutableSummary() = m_handler->archInf();
    mutableSummary().fArchName = archivePath();
    finish(JobOutcome::Succeeded);
}

void TestJob::startLibrary()
{
    const QString path = archivePath();
    m_thread = std::make_unique<LibraryTestThread>(
        path, password().isEmpty() ? std::nullopt : std::optional(password()),
        strings().strlFileNoArchive);
    connect(m_thread.get(), &LibraryTestThread::progressChanged, this, &TestJob::onLibraryProgress);
    connect(m_thread.get(), &LibraryTestThread::passwordNeeded, this,
            [this] { stopAttempt(Stop::Password); });
    connect(m_thread.get(), &LibraryTestThread::failed, this,
            [this](const QString &text) { stopAttempt(Stop::Failure, text); });
    connect(m_thread.get(), &LibraryTestThread::passed, this,
            [this](const console::TPackInfo &summary) { m_passed = summary; });
    connect(m_thread.get(), &QThread::finished, this, &TestJob::onLibraryEnded);
    m_thread->start();
}

void TestJob::onLibraryProgress(quint64 done, quint64 total)
{
    const ScaledProgress scaled = ScaleLibraryProgress(done, total);
    emit progressChanged(scaled.position, scaled.maximum);
}

void TestJob::onLibraryEnded()
{
    // Everything the thread emitted has arrived: finished was queued after it.
    m_thread->wait();
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    switch (m_stop) {
    case Stop::Password:
        retryWithPassword(archivePath());
        return;
    case Stop::Failure:
        // The library's failures are said in the middle of the window, not in a box.
        questions().showNotice(m_failure);
        finish(JobOutcome::Failed, m_failure, true);
        return;
    case Stop::None:
        break;
    }
    // Only a stop ends the thread without a result, and it has been handled above.
    if (!m_passed) {
        finish(JobOutcome::Cancelled);
        return;
    }
    mutableSummary() = *m_passed;
    mutableSummary().fArchName = archivePath();
    finish(JobOutcome::Succeeded);
}

} // namespace bc::engine
