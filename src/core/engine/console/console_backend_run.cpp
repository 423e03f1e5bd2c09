/*
 * Runs one console archiver attempt for a derived operation. doStart asks command() for the line
 * and starts the ConsoleRun, feeding every chunk to handleChunk. onEnded then calls archiverEnded
 * (only when not stopping), then afterEnd, then end, in that order. The ConsoleRun's signals are
 * forwarded as this run's progress, file, size and busy reports. For a writing run, an identity of
 * the archive taken before the start lets a stop that arrived too late still count as complete.
 */
#include "core/engine/console/console_backend_run.h"

#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_lines.h"
#include "core/util/path_utils.h"

#include <QFile>
#include <sys/stat.h>

namespace bc::engine {

QString consoleProgramFolder(const QString &folder)
{
    if (folder.isEmpty())
        return console::programFolder();
    // Every non-empty folder passes through excludeTrailingBackslashes and then gets exactly one
    // '/' appended.
    return excludeTrailingBackslashes(folder) + QLatin1Char('/');
}

ConsoleBackendRun::ConsoleBackendRun(QString programFolder)
    : m_programFolder(consoleProgramFolder(programFolder)), m_run(std::make_unique<ConsoleRun>())
{
    // Percent is reported against a fixed total, e.g. 42 becomes progressChanged(42, 100).
    connect(m_run.get(), &ConsoleRun::percentChanged, this,
            [this](int percent) { emit progressChanged(percent, 100); });
    connect(m_run.get(), &ConsoleRun::fileChanged, this, &BackendRun::fileChanged);
    connect(m_run.get(), &ConsoleRun::sizeChanged, this, &BackendRun::sizeChanged);
    connect(m_run.get(), &ConsoleRun::busy, this, &BackendRun::busy);
    // The archiver waits for an answer it will never get: end it, ask, run again.
    connect(m_run.get(), &ConsoleRun::passwordRequested, this, [this] { passwordRequested(); });
    connect(m_run.get(), &ConsoleRun::ended, this, &ConsoleBackendRun::onEnded);
}

ConsoleBackendRun::~ConsoleBackendRun()
{
    releaseRunner();
}

void ConsoleBackendRun::releaseRunner()
{
    if (!m_run)
        return;
    // Disconnecting first keeps signals emitted during the reset from reaching onEnded or the
    // forwarding slots.
    m_run->disconnect(this);
    m_run.reset(); // kills a running archiver and waits for its reader
}

void ConsoleBackendRun::doStart()
{
    const std::optional<console::ConsoleCommand> line = command();
    // command() has already reported its failure, and the archiver never starts, so onEnded and
    // afterEnd never run for this attempt.
    if (!line) {
        end();
        return;
    }
    emit engineStarting();
    m_run->start(*line, [this](const QString &chunk) { handleChunk(chunk); });
}

void ConsoleBackendRun::stopWorkers()
{
    if (m_run)
        m_run->kill();
}

void ConsoleBackendRun::watchArchive(const QString &path)
{
    m_watched = path;
    // Taken from command(), before the archiver starts, and compared in onEnded after a stop.
    m_identity = archiveIdentity();
}

QByteArray ConsoleBackendRun::archiveIdentity() const
{
    struct stat info;
    // A missing file gives an empty identity, so an archive that first appears during a stopped
    // run still compares different.
    if (m_watched.isEmpty() || ::stat(QFile::encodeName(m_watched).constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino)) + ':' +
           QByteArray::number(qint64(info.st_size)) + ':' +
           QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_ctim.tv_nsec));
}

bool ConsoleBackendRun::failedByExitCode(bool preferErrorLine)
{
    // preferErrorLine uses the archiver's last error line when there is one; otherwise the text
    // comes from the exit code.
    const int code = m_run->exitCode();
    if (console::archiverSucceeded(code))
        return false;
    const QString line = m_run->lastErrorLine();
    fail(preferErrorLine && !line.isEmpty() ? line : console::archiverFailureText(code),
         FailureDisplay::Box);
    return true;
}

void ConsoleBackendRun::onEnded()
{
    // A stopped run keeps its result, except an Incomplete one whose watched archive changed
    // identity, which is completed.
    if (!isStopping()) {
        archiverEnded();
    } else if (result() == Result::Incomplete && !m_watched.isEmpty() &&
               archiveIdentity() != m_identity) {
        // The archiver had replaced the archive before the stop reached it.
        complete();
    }
    // afterEnd sees the final result, so a derived run can remove work files only when it did not
    // complete.
    afterEnd();
    end();
}

} // namespace bc::engine
