#include "core/engine/jobs/add_job.h"

#include "core/browse/selection.h"
#include "core/dialogs/progress_scaling.h"
#include "core/dialogs/work_file_cleanup.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_run.h"
#include "core/engine/console/progress_output_handler.h"
#include "core/engine/questions.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QFile>
#include <QFileInfo>

namespace bc::engine {

namespace {

AddRequest withOneFileSelected(AddRequest request)
{
    // The library route knows no one-file command: it adds a selection of that file.
    if (!request.oneFile.isEmpty()) {
        request.selection.clear();
        auto entry = std::make_unique<TFilesFlat>();
        entry->Name = request.oneFile;
        request.selection.push_back(std::move(entry));
    }
    return request;
}

Backend backendOf(const AddRequest &request)
{
    const QString type = request.type.trimmed();
    const QString name = type.isEmpty() ? request.archive : QLatin1Char('.') + type;
    return backendFor(ArchiveOperation::Add, name).value_or(Backend::Library);
}

} // namespace

AddJob::AddJob(AddRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(withOneFileSelected(std::move(request))),
      m_backend(backendOf(m_request))
{
    setPassword(m_request.password);
}

AddJob::~AddJob()
{
    if (m_thread) {
        m_kill->store(true);
        m_thread.reset(); // waits for the thread
    }
    if (m_run && m_run->isRunning()) {
        // The parser stays until the reader, which may still hand it output, has gone.
        m_run.reset(); // kills the archiver and waits for its reader
        m_handler.reset();
        // Nobody is left to tell: a work name that stays is the archive all the same.
        tidyConsoleRun(false);
    }
}

void AddJob::doStart()
{
    m_engineStarted = false;
    if (m_backend == Backend::Console)
        startConsole();
    else
        startLibrary();
}

void AddJob::doKill()
{
    if (m_run)
        m_run->kill();
    if (m_kill)
        m_kill->store(true);
}

// ---- Console route ("arc", "rar")

bool AddJob::writeOwnListFile(QString *argument)
{
    // The list names the user's files: it goes to the private working folder only.
    const QString work =
        m_request.workFolder.isEmpty() ? privateUserTmpDir() : m_request.workFolder;
    const QString folder = viewFolder(work);
    if (ensureViewFolder(work))
        m_ownList = MakeUniqueTempName(QStringLiteral("1.lst"), folder);
    if (!m_ownList.isEmpty())
        *argument = MakeListFile(m_request.selection, m_request.folder, m_ownList);
    if (!argument->isEmpty())
        return true;
    const QString failed = m_ownList.isEmpty() ? folder : m_ownList;
    removeOwnListFile();
    finish(JobOutcome::Failed, tr("Cannot open file %1").arg(failed));
    return false;
}

void AddJob::removeOwnListFile()
{
    if (!m_ownList.isEmpty())
        QFile::remove(m_ownList);
    m_ownList.clear();
}

void AddJob::startConsole()
{
    const bool oneFile = !m_request.oneFile.isEmpty();
    QString listArgument = m_request.listFileArgument;
    if (!oneFile && listArgument.isEmpty() && !writeOwnListFile(&listArgument))
        return;

    m_workName = m_request.archive;
    if (HasExtension(QLatin1Char('.') + m_request.type.trimmed(), QStringLiteral(".rar"))) {
        const RarDetour detour = planRarDetour(m_request.archive);
        if (detour.moveUserFileFirst && !QFile::rename(m_request.archive, detour.workName)) {
            removeOwnListFile();
            finish(JobOutcome::Failed, tr("Cannot open file %1").arg(m_request.archive));
            return;
        }
        m_workName = detour.workName;
    }

    console::ConsoleCommand command;
    if (oneFile) {
        console::AddOneFileCommand one;
        one.archive = m_workName;
        one.file = m_request.oneFile;
        one.baseFolder = m_request.folder;
        one.innerFolder = m_request.innerFolder;
        one.password = password();
        command = console::addOneFileCommandLine(console::programFolder(), one);
    } else {
        console::AddCommand add;
        add.mode = console::AddMode(std::max(0, int(m_request.mode)));
        add.archive = m_workName;
        add.listFileArgument = listArgument;
        add.baseFolder = m_request.folder;
        add.innerFolder = m_request.innerFolder;
        add.level = m_request.compressionIndex < 0
                        ? console::CompressionLevel::Normal
                        : console::CompressionLevel(m_request.compressionIndex);
        add.password = password();
        add.encryptFileNames = m_request.encryptFileNames;
        add.cipher = console::AddCipher(m_request.encryptionIndex);
        command = console::addCommandLine(console::programFolder(), add);
    }

    m_run = std::make_unique<ConsoleRun>();
    m_handler = std::make_unique<console::ProgressOutputHandler>(console::ConsoleOperation::Add,
                                                                 m_run->sink());
    connect(m_run.get(), &ConsoleRun::percentChanged, this,
            [this](int percent) { emit progressChanged(percent, 100); });
    connect(m_run.get(), &ConsoleRun::fileChanged, this, &ArchiveJob::fileChanged);
    connect(m_run.get(), &ConsoleRun::sizeChanged, this, &ArchiveJob::sizeChanged);
    connect(m_run.get(), &ConsoleRun::busy, this, &ArchiveJob::busy);
    connect(m_run.get(), &ConsoleRun::ended, this, &AddJob::onConsoleEnded);
    m_engineStarted = true;
    emit engineStarting();
    console::ProgressOutputHandler *handler = m_handler.get();
    m_run->start(command, [handler](const QString &chunk) { handler->handleChunk(chunk); });
}

bool AddJob::moveBack()
{
    // Whatever the run did, the file under the work name is the user's archive. A file
    // that took the user's name meanwhile is not ours to replace.
    if (m_workName == m_request.archive || !QFileInfo::exists(m_workName))
        return true;
    return !QFileInfo::exists(m_request.archive) && QFile::rename(m_workName, m_request.archive);
}

QString AddJob::keptUnderWorkNameText() const
{
    return tr("The archive could not be renamed to %1; it was kept as %2")
        .arg(m_request.archive, m_workName);
}

bool AddJob::tidyConsoleRun(bool succeeded)
{
    // The archiver replaces the archive only at its end: what a stopped or failed run
    // leaves is its work file.
    if (!succeeded)
        RemoveArchiverWorkFiles(WorkFileFolder(m_workName));
    removeOwnListFile();
    return moveBack();
}

void AddJob::onConsoleEnded()
{
    const int exitCode = m_run->exitCode();
    // The add output handler does not look at errors: without the archiver's "ERROR:" line
    // a failed add would pass for a success.
    QString error = m_run->lastErrorLine();
    if (error.isEmpty() && !console::ArchiverSucceeded(exitCode))
        error = console::ArchiverFailureText(exitCode);
    console::TPackInfo summary = m_handler->archInf();
    m_handler.reset();
    m_run.release()->deleteLater(); // we are inside its signal
    const bool movedBack = tidyConsoleRun(!wasKilled() && error.isEmpty());
    if (!movedBack)
        questions().showError(keptUnderWorkNameText());
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    if (!error.isEmpty()) {
        finish(JobOutcome::Failed, error);
        return;
    }
    if (!movedBack) {
        // The archive is whole, only under the work name; the user has been told where.
        finish(JobOutcome::Failed, keptUnderWorkNameText(), true);
        return;
    }
    summary.fArchName = m_request.archive;
    mutableSummary() = summary;
    finish(JobOutcome::Succeeded);
}

// ---- Library route (every other type)

void AddJob::startLibrary()
{
    LibraryAddParams params;
    params.type = m_request.type.trimmed();
    params.folder = m_request.folder;
    params.innerFolder = m_request.innerFolder;
    params.archive = m_request.archive;
    params.compressionIndex = m_request.compressionIndex;
    params.mode = m_request.mode;
    params.password = password();
    params.encryptionIndex = m_request.encryptionIndex;
    params.encryptFileNames = m_request.encryptFileNames;
    // "tar" gets files only; the comparison is exact, as the list shows it.
    params.selection = m_request.type == QLatin1String("tar")
                           ? ExpandFoldersToFiles(m_request.selection, m_request.folder)
                           : copyOwningList(m_request.selection);

    m_kill = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::make_unique<LibraryAddThread>(std::move(params), m_kill);
    connect(m_thread.get(), &LibraryAddThread::progressChanged, this, &AddJob::onLibraryProgress,
            Qt::QueuedConnection);
    connect(m_thread.get(), &LibraryAddThread::addEnded, this, &AddJob::onLibraryEnded,
            Qt::QueuedConnection);
    m_engineStarted = true;
    emit engineStarting();
    m_thread->start();
}

void AddJob::onLibraryProgress(quint64 done, quint64 total)
{
    const ScaledProgress scaled = ScaleLibraryProgress(done, total);
    emit progressChanged(scaled.position, scaled.maximum);
}

void AddJob::onLibraryEnded(LibraryAddThread::Outcome outcome, const QString &message)
{
    // The end is the thread's last act; once it has returned nothing of it writes.
    m_thread.reset();
    m_kill.reset();
    switch (outcome) {
    case LibraryAddThread::Outcome::Written:
        finish(JobOutcome::Succeeded);
        return;
    case LibraryAddThread::Outcome::Stopped:
        finish(JobOutcome::Cancelled);
        return;
    default:
        break;
    }
    if (wasKilled()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    // Shown in the middle of the main window, as the thread's failures always were.
    questions().showNotice(message);
    finish(JobOutcome::Failed, message, true);
}

} // namespace bc::engine
