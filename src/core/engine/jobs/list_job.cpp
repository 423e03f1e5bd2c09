#include "core/engine/jobs/list_job.h"

#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_run.h"
#include "core/engine/engine_table.h"
#include "core/engine/questions.h"
#include "core/engine/sevenzip/workers/library_list_thread.h"
#include "core/settings/strings.h"

namespace bc::engine {

ListJob::ListJob(const ListRequest &request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_archive(request.archive)
{
    setPassword(request.password);
}

ListJob::~ListJob()
{
    // Destroying the runner kills the archiver; the thread is stopped and waited for.
    m_console.reset();
    m_library.reset();
}

void ListJob::doStart()
{
    m_wantsPassword = false;
    m_notArchive = false;
    m_consoleEntries.clear();
    emit attemptStarted();
    if (backendFor(ArchiveOperation::List, m_archive) == Backend::Console)
        startConsole();
    else
        startLibrary();
}

void ListJob::doKill()
{
    if (m_console)
        m_console->kill();
    if (m_library)
        m_library->kill();
}

void ListJob::startConsole()
{
    if (!m_console) {
        m_console = std::make_unique<ConsoleRun>();
        m_parser = std::make_unique<console::ListOutputParser>(m_console->sink());
        connect(m_console.get(), &ConsoleRun::entryListed, this,
                [this](const console::ListEntry &entry) { m_consoleEntries.append(entry); });
        connect(m_console.get(), &ConsoleRun::busy, this, &ArchiveJob::busy);
        // The archiver waits for an answer it will never get: end it, ask, run again.
        connect(m_console.get(), &ConsoleRun::passwordRequested, this, [this] {
            m_wantsPassword = true;
            m_console->kill();
        });
        connect(m_console.get(), &ConsoleRun::notArchive, this, [this] {
            m_notArchive = true;
            m_console->kill();
        });
        connect(m_console.get(), &ConsoleRun::ended, this, &ListJob::onConsoleEnded);
    }
    m_parser->reset();
    m_console->start(console::listCommandLine(console::programFolder(), m_archive, password()),
                     [this](const QString &chunk) {
                         m_parser->ParseListOutput(chunk);
                         flushConsoleEntries();
                     });
}

void ListJob::flushConsoleEntries()
{
    if (m_consoleEntries.isEmpty())
        return;
    ListEntryBatch batch;
    batch.swap(m_consoleEntries);
    // Output read after a kill, a prompt or a refusal belongs to no listing.
    if (wasKilled() || m_wantsPassword || m_notArchive)
        return;
    emit entriesFound(batch);
}

void ListJob::onConsoleEnded()
{
    if (wasKilled())
        finish(JobOutcome::Cancelled);
    else if (m_wantsPassword)
        retryWithPassword(m_archive);
    else if (m_notArchive)
        finish(JobOutcome::Failed, strings().strlFileNoArchive);
    else if (m_console->exitCode() != 0)
        // A file that cannot be read, or an archiver that did not run: not an empty
        // archive. The archiver's own line says why.
        finish(JobOutcome::Failed,
               m_console->lastErrorLine().isEmpty()
                   ? strings().strlFileNoArchive
                   : strings().strlFileNoArchive + u'\n' + m_console->lastErrorLine());
    else
        finish(JobOutcome::Succeeded);
}

void ListJob::startLibrary()
{
    const std::optional<QString> given =
        password().isEmpty() ? std::nullopt : std::optional<QString>(password());
    m_library = std::make_unique<LibraryListThread>(m_archive, given, this);
    connect(m_library.get(), &LibraryListThread::entriesFound, this, &ListJob::onLibraryBatch);
    connect(m_library.get(), &QThread::finished, this, &ListJob::onLibraryEnded);
    emit busy();
    m_library->start();
}

void ListJob::onLibraryBatch(const ListEntryBatch &batch)
{
    auto *thread = qobject_cast<LibraryListThread *>(sender());
    // Batches still queued when the listing was given up are dropped.
    if (thread != m_library.get() || wasKilled())
        return;
    emit entriesFound(batch);
    thread->batchTaken();
}

void ListJob::onLibraryEnded()
{
    if (sender() != m_library.get())
        return;
    m_library->wait();
    const LibraryListThread::Result result = m_library->result();
    const QString message = m_library->message();
    // Not deleted here: this runs inside the thread object's own signal.
    m_library.release()->deleteLater();
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    switch (result) {
    case LibraryListThread::Result::Listed:
        finish(JobOutcome::Succeeded);
        break;
    case LibraryListThread::Result::Cancelled:
        finish(JobOutcome::Cancelled);
        break;
    case LibraryListThread::Result::NoFormat:
        finish(JobOutcome::Failed, {}, true);
        break;
    case LibraryListThread::Result::NeedsPassword:
        retryWithPassword(m_archive);
        break;
    case LibraryListThread::Result::NotArchive: {
        const QString text = message.isEmpty() ? strings().strlFileNoArchive : message;
        questions().showNotice(text);
        finish(JobOutcome::Failed, text, true);
        break;
    }
    }
}

} // namespace bc::engine
