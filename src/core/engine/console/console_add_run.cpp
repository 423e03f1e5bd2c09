#include "core/engine/console/console_add_run.h"

#include "core/browse/selection.h"
#include "core/dialogs/work_file_cleanup.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/console/archiver_exit.h"
#include "core/engine/console/command_lines.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace bc::engine {

namespace {

AddRequest copyOf(const AddRequest &request)
{
    AddRequest copy;
    copy.archive = request.archive;
    copy.type = request.type;
    copy.folder = request.folder;
    copy.innerFolder = request.innerFolder;
    copy.selection = copyOwningList(request.selection);
    copy.listFileArgument = request.listFileArgument;
    copy.workFolder = request.workFolder;
    copy.oneFile = request.oneFile;
    copy.mode = request.mode;
    copy.compressionIndex = request.compressionIndex;
    copy.encryptionIndex = request.encryptionIndex;
    copy.encryptFileNames = request.encryptFileNames;
    copy.password = request.password;
    return copy;
}

// The texts keep the add's context, where their translations are.
QString cannotOpenText(const QString &path)
{
    return QCoreApplication::translate("bc::engine::AddJob", "Cannot open file %1").arg(path);
}

} // namespace

ConsoleAddRun::ConsoleAddRun(const AddRequest &request, QString password)
    : ConsoleBackendRun(QString()), m_request(copyOf(request)), m_password(std::move(password)),
      m_handler(console::ConsoleOperation::Add, run().sink())
{}

ConsoleAddRun::~ConsoleAddRun()
{
    releaseRunner();
    // Nobody is left to tell: a work name that stays is the archive all the same.
    if (!m_tidied)
        tidy(false);
}

bool ConsoleAddRun::writeOwnListFile(QString *argument)
{
    // The list names the user's files: it goes to the private working folder only.
    const QString work =
        m_request.workFolder.isEmpty() ? privateUserTmpDir() : m_request.workFolder;
    const QString folder = viewFolder(work);
    if (ensureViewFolder(work))
        m_ownList = makeUniqueTempName(QStringLiteral("1.lst"), folder);
    if (!m_ownList.isEmpty())
        *argument = makeListFile(m_request.selection, m_request.folder, m_ownList);
    if (!argument->isEmpty())
        return true;
    const QString failed = m_ownList.isEmpty() ? folder : m_ownList;
    removeOwnListFile();
    fail(cannotOpenText(failed), FailureDisplay::Box);
    return false;
}

void ConsoleAddRun::removeOwnListFile()
{
    if (!m_ownList.isEmpty())
        QFile::remove(m_ownList);
    m_ownList.clear();
}

std::optional<console::ConsoleCommand> ConsoleAddRun::command()
{
    m_handler.reset();
    const bool oneFile = !m_request.oneFile.isEmpty();
    QString listArgument = m_request.listFileArgument;
    if (!oneFile && listArgument.isEmpty() && !writeOwnListFile(&listArgument))
        return std::nullopt;

    m_workName = m_request.archive;
    if (hasExtension(QLatin1Char('.') + m_request.type.trimmed(), QStringLiteral(".rar"))) {
        const RarDetour detour = planRarDetour(m_request.archive);
        if (detour.moveUserFileFirst && !QFile::rename(m_request.archive, detour.workName)) {
            removeOwnListFile();
            fail(cannotOpenText(m_request.archive), FailureDisplay::Box);
            return std::nullopt;
        }
        m_workName = detour.workName;
    }
    m_tidied = false;
    watchArchive(m_workName);

    if (oneFile) {
        console::AddOneFileCommand one;
        one.archive = m_workName;
        one.file = m_request.oneFile;
        one.baseFolder = m_request.folder;
        one.innerFolder = m_request.innerFolder;
        one.password = m_password;
        return console::addOneFileCommandLine(programFolder(), one);
    }
    console::AddCommand add;
    add.mode = console::AddMode(std::max(0, int(m_request.mode)));
    add.archive = m_workName;
    add.listFileArgument = listArgument;
    add.baseFolder = m_request.folder;
    add.innerFolder = m_request.innerFolder;
    add.level = m_request.compressionIndex < 0
                    ? console::CompressionLevel::Normal
                    : console::CompressionLevel(m_request.compressionIndex);
    add.password = m_password;
    add.encryptFileNames = m_request.encryptFileNames;
    add.cipher = console::AddCipher(m_request.encryptionIndex);
    return console::addCommandLine(programFolder(), add);
}

bool ConsoleAddRun::moveBack()
{
    // Whatever the run did, the file under the work name is the user's archive. A file
    // that took the user's name meanwhile is not ours to replace.
    if (m_workName == m_request.archive || !QFileInfo::exists(m_workName))
        return true;
    return !QFileInfo::exists(m_request.archive) && QFile::rename(m_workName, m_request.archive);
}

QString ConsoleAddRun::keptUnderWorkNameText() const
{
    return QCoreApplication::translate("bc::engine::AddJob",
                                       "The archive could not be renamed to %1; it was kept as %2")
        .arg(m_request.archive, m_workName);
}

bool ConsoleAddRun::tidy(bool succeeded)
{
    m_tidied = true;
    // The archiver replaces the archive only at its end: what a stopped or failed run
    // leaves is its work file.
    if (!succeeded)
        removeArchiverWorkFiles(workFileFolder(m_workName));
    removeOwnListFile();
    return moveBack();
}

void ConsoleAddRun::archiverEnded()
{
    // The add output handler does not look at errors: without the archiver's "ERROR:" line
    // a failed add would pass for a success.
    const QString error = run().lastErrorLine();
    if (!error.isEmpty()) {
        fail(error, FailureDisplay::Box);
        return;
    }
    if (failedByExitCode(true))
        return;
    setSummary(m_handler.operationSummary());
    complete();
}

void ConsoleAddRun::afterEnd()
{
    const bool succeeded = result() == Result::Completed;
    if (tidy(succeeded))
        return;
    emit warning(keptUnderWorkNameText());
    // The archive is whole, only under the work name; the user has been told where.
    if (succeeded)
        fail(keptUnderWorkNameText(), FailureDisplay::Told);
}

} // namespace bc::engine
