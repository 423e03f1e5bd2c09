#include "core/engine/jobs/extract_job.h"

#include "core/dialogs/progress_scaling.h"
#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_line_split.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_run.h"
#include "core/engine/console/progress_output_handler.h"
#include "core/engine/questions.h"
#include "core/engine/sevenzip/workers/library_extract_thread.h"
#include "core/settings/strings.h"
#include "core/util/folder_ops.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>

namespace bc::engine {

namespace {

// A single name must reach the archiver as one argument, whatever blanks or quotes it
// holds (a list-file argument and a name the caller quoted go in as they are).
QString consoleNamesArgument(const QString &names)
{
    if (names.isEmpty() || names.startsWith(u'@') || names.startsWith(u'"'))
        return names;
    return console::quoteArgument(names);
}

} // namespace

ExtractJob::ExtractJob(ExtractRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Extract, m_request.archive).value_or(Backend::Library))
{
    setPassword(m_request.password);
    // Connected first, so the files are gone before anyone else hears of the end.
    connect(this, &ArchiveJob::finished, this, &ExtractJob::onFinished);
}

ExtractJob::~ExtractJob()
{
    // The workers stop before what they write into is removed.
    if (m_thread) {
        m_thread->stop();
        m_thread->wait();
    }
    m_run.reset();
    if (m_filesPending)
        discardFiles();
}

bool ExtractJob::extractsSelection() const
{
    return !m_request.selection.isEmpty() && !extractedWhole(m_request.archive);
}

QString ExtractJob::destinationRefusedText()
{
    return tr("Folder is read-only or no right");
}

QString ExtractJob::destination() const
{
    return m_request.merge && !m_staging.destination.isEmpty() ? m_staging.destination
                                                               : m_request.destination;
}

bool ExtractJob::prepareDestination()
{
    if (m_prepared)
        return true;
    if (m_request.merge) {
        StagingFolder staging;
        if (!PrepareStagingFolder(m_request.destination, &staging))
            return false;
        m_staging = staging;
    } else {
        // The engines make the folders they write into; the caller's folder may be new.
        QDir().mkpath(m_request.destination);
    }
    m_prepared = true;
    m_filesPending = true;
    return true;
}

QString ExtractJob::engineFolder() const
{
    return m_request.merge ? m_staging.path : m_request.destination;
}

void ExtractJob::doStart()
{
    m_stop = Stop::None;
    m_failure.clear();
    m_libraryExtracted = false;
    if (!prepareDestination() || engineFolder().isEmpty()) {
        finish(JobOutcome::Failed, destinationRefusedText());
        return;
    }
    if (m_backend == Backend::Console)
        startConsole();
    else
        startLibrary();
}

void ExtractJob::doKill()
{
    if (m_run && m_run->isRunning())
        m_run->kill();
    if (m_thread && m_thread->isRunning())
        m_thread->stop();
}

void ExtractJob::discardAttempt()
{
    // What the stopped attempt wrote would meet the next one's files; a fresh staging
    // folder is made rather than the old name used again.
    if (!m_request.merge || m_staging.path.isEmpty())
        return;
    DeleteFolderTree(m_staging.path);
    m_staging.path = CreateHiddenTempFolder(m_staging.destination);
}

void ExtractJob::stopAttempt(Stop reason, const QString &failure)
{
    if (m_stop != Stop::None)
        return;
    m_stop = reason;
    m_failure = failure;
    doKill();
}

void ExtractJob::startConsole()
{
    if (!m_run) {
        m_run = std::make_unique<ConsoleRun>();
        connect(m_run.get(), &ConsoleRun::percentChanged, this,
                [this](int percent) { emit progressChanged(percent, 100); });
        connect(m_run.get(), &ConsoleRun::fileChanged, this, &ArchiveJob::fileChanged);
        connect(m_run.get(), &ConsoleRun::sizeChanged, this, &ArchiveJob::sizeChanged);
        connect(m_run.get(), &ConsoleRun::busy, this, &ArchiveJob::busy);
        connect(m_run.get(), &ConsoleRun::passwordRequested, this,
                [this] { stopAttempt(Stop::Password); });
        connect(m_run.get(), &ConsoleRun::errorReported, this, &ExtractJob::onConsoleError);
        connect(m_run.get(), &ConsoleRun::ended, this, &ExtractJob::onConsoleEnded);
    }
    m_handler = std::make_unique<console::ProgressOutputHandler>(console::ConsoleOperation::Extract,
                                                                 m_run->sink());
    console::ExtractCommand command;
    command.archive = m_request.archive;
    command.files = consoleNamesArgument(m_request.consoleNames);
    command.target = engineFolder();
    command.password = password();
    // Always with paths into a folder of the job's own, as the library does: entries of
    // the same name in different folders would otherwise meet there and the archiver
    // would stop at its own question. "Without path" and the overwrite mode are applied
    // afterwards, for both engines alike, by the flattening and the merge.
    command.pathMode = console::ExtractPathMode::FullPath;
    command.overwrite = console::OverwriteMode::Overwrite;
    command.assumeYes = true;
    const QString folder =
        m_request.programFolder.isEmpty() ? console::programFolder() : m_request.programFolder;
    m_run->start(console::extractCommandLine(folder, command),
                 [this](const QString &chunk) { m_handler->handleChunk(chunk); });
}

void ExtractJob::onConsoleError(console::ArchiveError kind)
{
    const QString archiverLine = m_run->lastErrorLine();
    QString text;
    if (kind == console::ArchiveError::Other) {
        // Not the archive's fault (a full disk, a file that cannot be written): the
        // archiver's own line says what happened.
        text = tr("Extraction failed:");
        if (!archiverLine.isEmpty())
            text += u' ' + archiverLine;
    } else {
        const bool damaged = kind == console::ArchiveError::Damaged;
        text = damaged ? tr("Archive %s damaged") : tr("File %s not archive or damaged");
        text.replace(QLatin1String("%s"), QFileInfo(m_request.archive).fileName());
        if (damaged && !archiverLine.isEmpty())
            text += u'\n' + archiverLine;
    }
    stopAttempt(Stop::Failure, text);
}

void ExtractJob::onConsoleEnded()
{
    // A prompt still in the output of a killed run asks nothing.
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    switch (m_stop) {
    case Stop::Password:
        retryWithPassword(m_request.archive);
        return;
    case Stop::Failure:
        finish(JobOutcome::Failed, m_failure);
        return;
    case Stop::None:
        break;
    }
    // Output without an error line does not make a run that failed a success.
    if (!console::ArchiverSucceeded(m_run->exitCode())) {
        finish(JobOutcome::Failed, console::ArchiverFailureText(m_run->exitCode()));
        return;
    }
    mutableSummary() = m_handler->archInf();
    completeFiles();
}

void ExtractJob::startLibrary()
{
    const LibraryExtractThread::Texts texts{strings().strlFileNoArchive, tr("Extraction failed:"),
                                            tr("Some entries were not extracted:")};
    const std::optional<QString> known =
        password().isEmpty() ? std::nullopt : std::optional<QString>(password());
    // A retry starts from the ended thread's own finished signal: that thread object is
    // kept until the next start rather than destroyed under its own signal.
    m_endedThread = std::move(m_thread);
    m_thread = std::make_unique<LibraryExtractThread>(
        m_request.archive, known, extractsSelection() ? m_request.selection : QStringList(),
        engineFolder(), texts);
    LibraryExtractThread *thread = m_thread.get();
    connect(thread, &LibraryExtractThread::progressChanged, this, &ExtractJob::onLibraryProgress);
    connect(thread, &LibraryExtractThread::selectionSized, this, [this](const QString &text) {
        if (m_selectionSizeShown)
            emit sizeChanged(text);
    });
    connect(thread, &LibraryExtractThread::passwordNeeded, this,
            [this] { stopAttempt(Stop::Password); });
    connect(thread, &LibraryExtractThread::failed, this,
            [this](const QString &text) { stopAttempt(Stop::Failure, text); });
    // The rest is kept, but the user learns that it is not the whole selection.
    connect(thread, &LibraryExtractThread::skipped, this,
            [this](const QString &text) { questions().showNotice(text); });
    connect(thread, &LibraryExtractThread::extracted, this,
            [this](const console::TPackInfo &summary) {
                m_libraryExtracted = true;
                mutableSummary() = summary;
            });
    connect(thread, &QThread::finished, this, &ExtractJob::onLibraryEnded);
    thread->start();
}

void ExtractJob::onLibraryProgress(quint64 done, quint64 total)
{
    const ScaledProgress scaled = ScaleLibraryProgress(done, total);
    emit progressChanged(scaled.position, scaled.maximum);
}

void ExtractJob::onLibraryEnded()
{
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    switch (m_stop) {
    case Stop::Password:
        retryWithPassword(m_request.archive);
        return;
    case Stop::Failure:
        // The library's failures are told in the middle of the window, not in a box.
        questions().showNotice(m_failure);
        finish(JobOutcome::Failed, m_failure, true);
        return;
    case Stop::None:
        break;
    }
    if (!m_libraryExtracted) {
        finish(JobOutcome::Cancelled);
        return;
    }
    completeFiles();
}

void ExtractJob::completeFiles()
{
    // From here on the files are the user's: a failed merge reports, it removes nothing.
    m_filesPending = false;
    QString error;
    if (m_request.merge) {
        FinishOptions options;
        options.pathMode = m_request.pathMode;
        options.overwrite = m_request.overwrite;
        options.innerFolder = m_request.innerFolder;
        options.resolver = &questions();
        if (!FinishGeneralExtraction(m_staging, options, false, &error)) {
            finish(JobOutcome::Failed, error);
            return;
        }
    } else if (!LiftInnerFolder(m_request.destination, m_request.innerFolder, &error)) {
        finish(JobOutcome::Failed, error);
        return;
    }
    finish(JobOutcome::Succeeded);
}

void ExtractJob::discardFiles()
{
    m_filesPending = false;
    if (m_request.merge)
        DiscardStagingFolder(m_staging);
    else if (m_request.scratchDestination)
        DeleteFolderTree(m_request.destination);
}

void ExtractJob::onFinished(JobOutcome outcome)
{
    if (outcome != JobOutcome::Succeeded && m_filesPending)
        discardFiles();
    // A later start prepares anew.
    m_prepared = false;
}

} // namespace bc::engine
