// The add itself: the checks of OK, the console route ("arc", "rar") and the library route.
#include "gui/add/add_form.h"

#include "core/app/working_paths.h"
#include "core/archive/add/add_archive_names.h"
#include "core/archive/addlib/add_jedi.h"
#include "core/archive/console/archiver_exit.h"
#include "core/archive/console/command_lines.h"
#include "core/archive/console/error_line_catcher.h"
#include "core/archive/console/exec_thread.h"
#include "core/archive/console/progress_output_handler.h"
#include "core/browse/selection.h"
#include "core/dialogs/cancel_hooks.h"
#include "core/dialogs/pack_info_fields.h"
#include "core/dialogs/progress_cases.h"
#include "core/dialogs/work_file_cleanup.h"
#include "core/dialogs/worker_wait.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/app/app_forms.h"
#include "gui/app/main_window.h"
#include "gui/app/user_prompts.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/dialogs/progress_sink.h"
#include "gui/prefs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <utility>

namespace bc {

namespace {

OwningList<TFilesFlat> copyList(const OwningList<TFilesFlat> &list)
{
    OwningList<TFilesFlat> copy;
    copy.reserve(list.size());
    for (const auto &entry : list)
        if (entry)
            copy.push_back(std::make_unique<TFilesFlat>(*entry));
    return copy;
}

// Removes a list file the dialog wrote for one run.
class OwnListFile
{
public:
    explicit OwnListFile(QString path) : m_path(std::move(path)) {}
    ~OwnListFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    OwnListFile(const OwnListFile &) = delete;
    OwnListFile &operator=(const OwnListFile &) = delete;

private:
    QString m_path;
};

} // namespace

bool TfrmAdd::checkInput()
{
    if (edArchName->text().trimmed().isEmpty()) {
        userPrompts().showError(nullptr, tr("Please set archive name"));
        edArchName->setFocus();
        return false;
    }
    if (!chkPasswordShow->isChecked() &&
        edPassword->text().trimmed() != edPassword2->text().trimmed()) {
        userPrompts().showError(nullptr, tr("Please set correct password"));
        edArchName->setFocus();
        return false;
    }
    return true;
}

void TfrmAdd::btnOKClick()
{
    // The dialog stays open after a message so the user can correct the input.
    if (!checkInput())
        return;
    if (bActive && !forms().frmProgress->CancelOperation())
        return;
    startAdd();
}

void TfrmAdd::startAdd()
{
    fArchName = archivePathFromEdit(edArchName->text(), fDir);
    fArchNameByUser = fArchName;
    const QString type = cbArchType->currentText().trimmed();
    if (type == QLatin1String("arc") || type == QLatin1String("rar"))
        runConsoleAdd(type == QLatin1String("rar"));
    else
        runLibraryAdd();
}

void TfrmAdd::runConsoleAdd(bool rar)
{
    // The main window hands over the list file; without one the dialog writes its own.
    QString listArgument = fFilesForArch;
    QString ownList;
    if (listArgument.isEmpty()) {
        // The list names the user's files: it goes to the private working folder.
        const QString workFolder = forms().frmMainArch->fUserTmpDir;
        if (ensureViewFolder(workFolder))
            ownList = MakeUniqueTempName(QStringLiteral("1.lst"), viewFolder(workFolder));
        if (!ownList.isEmpty())
            listArgument = MakeListFile(SelList, fDir, ownList);
        if (listArgument.isEmpty()) {
            userPrompts().showError(nullptr,
                                    tr("Cannot open file %1")
                                        .arg(ownList.isEmpty() ? viewFolder(workFolder) : ownList));
            return;
        }
    }
    const OwnListFile removeOwnList(ownList);

    if (rar) {
        const RarDetour detour = planRarDetour(fArchNameByUser);
        fArchName = detour.workName;
        if (detour.moveUserFileFirst && !QFile::rename(fArchNameByUser, fArchName)) {
            userPrompts().showError(nullptr, tr("Cannot open file %1").arg(fArchNameByUser));
            return;
        }
    }

    console::AddCommand command;
    command.mode = console::AddMode(std::max(0, cbAddType->currentIndex()));
    command.archive = fArchName;
    command.listFileArgument = listArgument;
    command.baseFolder = fDir;
    command.innerFolder = fInternalDir;
    command.level = cbCompression->currentIndex() < 0
                        ? console::CompressionLevel::Normal
                        : console::CompressionLevel(cbCompression->currentIndex());
    command.password = edPassword->text();
    command.encryptFileNames = chkFileNameEncryption->isChecked();
    command.cipher = console::AddCipher(cbEncryption->currentIndex());

    hide();
    const int result =
        runConsole(console::addCommandLine(console::programFolder(), command), fArchNameByUser);

    bool moved = true;
    if (rar && QFileInfo::exists(fArchName))
        moved = moveBack(fArchName, fArchNameByUser);
    if (result == TfrmProgress::kRetry && !m_consoleError.isEmpty())
        userPrompts().showError(nullptr, m_consoleError);
    else if (result == TfrmProgress::kFinished && moved)
        showConsoleSummary();
    accept();
}

int TfrmAdd::AddSingleFile(const QString &archive, const QString &file, const QString &password,
                           const QString &fileFolder, const QString &innerFolder)
{
    fArchName = archive;
    fArchNameByUser = archive;
    console::AddOneFileCommand command;
    command.archive = archive;
    command.file = file;
    command.baseFolder = fileFolder;
    command.innerFolder = innerFolder;
    command.password = password;
    const int result =
        runConsole(console::addOneFileCommandLine(console::programFolder(), command), archive);
    if (result == TfrmProgress::kRetry)
        userPrompts().showError(nullptr, m_consoleError);
    return result;
}

int TfrmAdd::runConsole(const console::ConsoleCommand &command, const QString &label)
{
    TfrmProgress *progress = forms().frmProgress;
    archInf = console::TPackInfo();
    ProgressSink sink(*progress);
    console::ProgressOutputHandler handler(console::ConsoleOperation::Add, sink);
    progress->prepare(ProgressCase::ConsoleAdd, label);
    bActive = true;
    // The add output handler does not look at errors; the archiver's "ERROR:" line is kept
    // here so that a failed add is not reported as a success.
    console::ErrorLineCatcher errors;
    const auto output = [&handler, &errors](const QString &chunk) {
        handler.handleChunk(chunk);
        errors.handleChunk(chunk);
    };
    auto *runner = new console::TExecThread(
        command, output,
        // On the runner's thread: a queued close and the plain flag only.
        [this, progress] {
            QMetaObject::invokeMethod(progress, "closeKeepingResult", Qt::QueuedConnection);
            bActive = false;
        },
        false);
    AddThread = runner;
    progress->setCancelHook(KillConsoleRunner(runner));
    int result = progress->showProgress();
    runner->waitForEnd();
    // The end handler's queued close must not reach the next operation's dialog.
    QCoreApplication::processEvents();
    archInf = handler.archInf();
    m_consoleError = errors.lastError();
    const int exitCode = runner->exitCode();
    AddThread = nullptr;
    delete runner;
    progress->hide();
    // A stopped or failed run may leave the archiver's work file; the archive itself is
    // only replaced when the archiver finished.
    if (result == TfrmProgress::kFinished && m_consoleError.isEmpty() &&
        !console::ArchiverSucceeded(exitCode))
        m_consoleError = console::ArchiverFailureText(exitCode);
    if (result == TfrmProgress::kFinished && !m_consoleError.isEmpty())
        result = TfrmProgress::kRetry;
    if (result != TfrmProgress::kFinished)
        RemoveArchiverWorkFiles(WorkFileFolder(fArchName));
    return result;
}

bool TfrmAdd::moveBack(const QString &from, const QString &to)
{
    // Whatever the run did, the file under the work name is the user's archive. A file that
    // took the user's name meanwhile is not ours to replace: the archive then stays where
    // it is and the user is told where.
    if (!QFileInfo::exists(to) && QFile::rename(from, to))
        return true;
    userPrompts().showError(
        nullptr, tr("The archive could not be renamed to %1; it was kept as %2").arg(to, from));
    return false;
}

void TfrmAdd::showConsoleSummary()
{
    const TfrmSettings *settings = forms().frmSettings;
    if (settings && settings->chkHideInform->isChecked())
        return;
    TfrmPackInfo *info = forms().frmPackInfo;
    info->fCase = PackInfoCase::Add;
    info->PackInfo = archInf;
    info->PackInfo.fArchName = fArchNameByUser;
    info->exec();
}

void TfrmAdd::runLibraryAdd()
{
    TfrmProgress *progress = forms().frmProgress;
    AddJediParams params;
    params.type = cbArchType->currentText().trimmed();
    params.folder = fDir;
    params.innerFolder = fInternalDir;
    params.archive = fArchName;
    params.compressionIndex = cbCompression->currentIndex();
    params.mode = AddUpdateMode(std::max(0, cbAddType->currentIndex()));
    params.password = edPassword->text();
    params.encryptionIndex = cbEncryption->currentIndex();
    params.encryptFileNames = chkFileNameEncryption->isChecked();
    // "tar" gets files only; the comparison is exact, as the list shows it.
    params.selection = cbArchType->currentText() == QLatin1String("tar")
                           ? ExpandFoldersToFiles(SelList, fDir)
                           : copyList(SelList);

    m_kill = std::make_shared<std::atomic<bool>>(false);
    progress->prepare(fOpenFromExplorer ? ProgressCase::LibraryAddFromShell
                                        : ProgressCase::LibraryAdd,
                      fArchNameByUser, SetKillFlag(m_kill));
    auto *thread = new TAddJediThread(std::move(params), {progress, forms().frmMainArch}, m_kill);
    Add7zJediThread = thread;
    hide();
    thread->start();
    progress->showProgress();
    // Its last posted completion then cannot reach the next operation's dialog.
    WaitForWorkerServingEvents(Add7zJediThread.data());
    QCoreApplication::processEvents();
    progress->hide();
    if (fOpenFromExplorer)
        close();
    else
        accept();
}

} // namespace bc
