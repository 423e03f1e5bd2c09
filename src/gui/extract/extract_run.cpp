// Running an extraction: the engines, the password restart and how each kind ends.
#include "gui/extract/extract_form.h"

#include "core/app/strings.h"
#include "core/app/working_paths.h"
#include "core/archive/console/archiver_exit.h"
#include "core/archive/console/command_lines.h"
#include "core/archive/console/exec_thread.h"
#include "core/archive/console/progress_output_handler.h"
#include "core/dialogs/cancel_hooks.h"
#include "core/dialogs/form_run_sink.h"
#include "core/dialogs/progress_cases.h"
#include "core/dialogs/worker_wait.h"
#include "core/platform/shell_launcher.h"
#include "core/util/folder_ops.h"
#include "core/util/path_utils.h"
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
#include <QDir>
#include <QFileInfo>

namespace bc {

using namespace platform;

namespace {

// A single name with blanks must reach the archiver as one argument.
QString consoleNamesArgument(const QString &names)
{
    if (names.isEmpty() || names.startsWith(u'@') || names.startsWith(u'"'))
        return names;
    return u'"' + names + u'"';
}

QStringList selectionNames(const OwningList<TFilesFlat> &selection)
{
    QStringList names;
    for (const auto &row : selection)
        names << row->Name;
    return names;
}

} // namespace

bool TfrmExtract::ExtractSingleFile(const QString &archive, const QString &name,
                                    const QString &folder, TExtractType kind,
                                    const QString &password)
{
    fArchName = archive;
    fPwd = password;
    fFilesForArch = name;
    SelList.clear();
    auto entry = std::make_unique<TFilesFlat>();
    entry->Name = name;
    // The renaming of ".arc" entries passes the name quoted for the console archiver.
    if (entry->Name.size() > 1 && entry->Name.startsWith(u'"') && entry->Name.endsWith(u'"'))
        entry->Name = entry->Name.mid(1, entry->Name.size() - 2);
    SelList.push_back(std::move(entry));
    fExtractDir = folder.isEmpty() ? viewFolder(forms().frmMainArch->fUserTmpDir) : folder;
    QDir().mkpath(fExtractDir);
    bUseTmpDir = true;
    return AllTypeExtract(kind);
}

bool TfrmExtract::ExtractFiles(const QString &archive, const QString &password,
                               const QString &folder, TExtractType kind,
                               OwningList<TFilesFlat> selection, const QString &namesArgument)
{
    fArchName = archive;
    fPwd = password;
    SelList = std::move(selection);
    fFilesForArch = namesArgument;
    fExtractDir = folder;
    QDir().mkpath(fExtractDir);
    bUseTmpDir = true;
    return AllTypeExtract(kind);
}

bool TfrmExtract::AllTypeExtract(TExtractType kind)
{
    for (;;) {
        archInf = console::TPackInfo();
        forms().frmPackInfo->PackInfo = console::TPackInfo();
        m_state = RunState::Running;
        m_usedConsole = ExtractedByConsole(fArchName);
        if (m_usedConsole)
            runConsole();
        else
            runLibrary(kind);
        // A password was entered: the same extraction again with it.
        if (m_state == RunState::PasswordGiven) {
            // What the stopped run left would meet the new run's files.
            if (kind == TExtractType::xtExtractGeneral && !m_staging.path.isEmpty()) {
                DeleteFolderTree(m_staging.path);
                QDir().mkpath(m_staging.path);
            }
            continue;
        }
        if (m_state == RunState::Done)
            return finishByKind(kind);
        discardAfterStop(kind);
        return false;
    }
}

void TfrmExtract::runConsole()
{
    TfrmProgress *progress = forms().frmProgress;
    FormRunSink extractSink(*this, WM_NEED_PASSWORD, WM_EXTRACT_ERROR);
    ProgressSink sink(*progress, &extractSink);
    console::ProgressOutputHandler handler(console::ConsoleOperation::Extract, sink);
    m_consoleErrors.reset();
    console::ExtractCommand command;
    command.archive = fArchName;
    command.files = consoleNamesArgument(fFilesForArch);
    command.target = fExtractDir;
    command.password = fPwd;
    // Always with paths into a folder of our own, as the library does: entries of the same
    // name in different folders would otherwise meet there and the archiver would stop at
    // its own question. "Without path" and the overwrite mode are applied afterwards, for
    // both engines alike, by the flattening and the merge.
    command.pathMode = console::ExtractPathMode::FullPath;
    command.overwrite = console::OverwriteMode::Overwrite;
    command.assumeYes = true;
    auto *runner = new console::TExecThread(
        console::extractCommandLine(console::programFolder(), command),
        // The catcher first: an error line the handler reports is shown with its reason.
        [this, &handler](const QString &chunk) {
            m_consoleErrors.handleChunk(chunk);
            handler.handleChunk(chunk);
        },
        // On the runner's thread: a queued close only.
        [progress] {
            QMetaObject::invokeMethod(progress, "closeKeepingResult", Qt::QueuedConnection);
        },
        false);
    ExtractThread = runner;
    progress->prepare(ProgressCase::ConsoleExtract, QFileInfo(fArchName).fileName(),
                      KillConsoleRunner(runner));
    const int result = progress->showProgress();
    // A prompt still in the output of a cancelled run asks nothing.
    if (result == TfrmProgress::kAborted && m_state == RunState::Running)
        m_state = RunState::Cancelled;
    runner->waitForEnd();
    // The end's queued close must not reach the next run's dialog.
    QCoreApplication::processEvents();
    if (m_state == RunState::Running) {
        if (result != TfrmProgress::kFinished) {
            m_state = RunState::Cancelled;
        } else if (!console::ArchiverSucceeded(runner->exitCode())) {
            // Output without an error line does not make a run that failed a success.
            m_state = RunState::Failed;
            userPrompts().showError(nullptr, console::ArchiverFailureText(runner->exitCode()));
        } else {
            m_state = RunState::Done;
        }
    }
    archInf = handler.archInf();
    ExtractThread = nullptr;
    delete runner;
    progress->hide();
}

void TfrmExtract::runLibrary(TExtractType kind)
{
    TfrmProgress *progress = forms().frmProgress;
    TfrmMainArch *main = forms().frmMainArch;
    const TExtractTypeJedi type = LibraryExtractType(fArchName, !main->fMode, !SelList.empty());
    m_kill = std::make_shared<std::atomic<bool>>(false);
    progress->prepare(LibraryProgressCase(kind, type), QFileInfo(fArchName).fileName(),
                      SetKillFlag(m_kill));
    const TExtractJedi::Texts texts{strings().strlFileNoArchive, tr("Extraction failed:"),
                                    tr("Some entries were not extracted:")};
    auto *thread = new TExtractJedi(
        fArchName, fPwd.isEmpty() ? std::nullopt : std::optional(fPwd), type,
        type == TExtractTypeJedi::etSelectedJedi ? selectionNames(SelList) : QStringList(),
        fExtractDir, {progress, forms().frmPackInfo, main, this}, m_kill, texts);
    auto outcome = std::make_shared<std::atomic<int>>(int(TExtractJedi::Outcome::Failed));
    connect(
        thread, &TExtractJedi::extractionEnded, thread,
        [outcome](TExtractJedi::Outcome o) { outcome->store(int(o)); }, Qt::DirectConnection);
    FilesExtractJediThread = thread;
    thread->start();
    const int result = progress->showProgress();
    if (result == TfrmProgress::kAborted) {
        m_kill->store(true);
        if (m_state == RunState::Running)
            m_state = RunState::Cancelled;
    }
    // The staging folder is only touched once the thread no longer writes into it.
    WaitForWorkerServingEvents(FilesExtractJediThread.data());
    FilesExtractJediThread = nullptr;
    if (m_state == RunState::Running) {
        const bool extracted = outcome->load() == int(TExtractJedi::Outcome::Extracted);
        m_state = extracted ? RunState::Done : RunState::Failed;
    }
    progress->hide();
}

QString TfrmExtract::innerFolderToLift() const
{
    // Only a selection made inside a folder of the shown archive carries that folder's
    // path; a whole archive keeps its tree.
    const TfrmMainArch *main = forms().frmMainArch;
    if (main->fMode || SelList.empty())
        return {};
    return FolderPathText(main->currentFolderText().trimmed());
}

QString TfrmExtract::extractedFilePath() const
{
    QString name = fFilesForArch;
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return JoinPath(fExtractDir, name);
}

void TfrmExtract::discardAfterStop(TExtractType kind)
{
    if (kind == TExtractType::xtExtractGeneral) {
        FinishGeneralExtraction(m_staging, {}, true);
        return;
    }
    // The view folder is shared; other kinds are given a folder of their own.
    if (kind == TExtractType::xtExtractDragDrop || kind == TExtractType::xtExtractCtrlV ||
        kind == TExtractType::xtExtractForScanning)
        DeleteFolderTree(fExtractDir);
}

bool TfrmExtract::finishByKind(TExtractType kind)
{
    TfrmMainArch *main = forms().frmMainArch;
    switch (kind) {
    case TExtractType::xtExtractGeneral: {
        FinishOptions options;
        options.pathMode = PathMode(qBound(0, cbPathType->currentIndex(), 1));
        options.overwrite = OverwriteMode(qBound(0, cbOverwrite->currentIndex(), 3));
        options.innerFolder = innerFolderToLift();
        QString error;
        if (!FinishGeneralExtraction(m_staging, options, false, &error)) {
            userPrompts().showError(nullptr, error);
            return false;
        }
        showSummary(m_usedConsole);
        if (main->fShowExtractedInExplorer)
            shellLauncher().explore(m_destination);
        return true;
    }
    case TExtractType::xtExtractDragDrop: {
        QString error;
        if (!LiftInnerFolder(fExtractDir, innerFolderToLift(), &error)) {
            userPrompts().showError(nullptr, error);
            return false;
        }
        return true;
    }
    case TExtractType::xtExtractForView:
    case TExtractType::xtExtractForViewAsText:
    case TExtractType::xtExtractForOpenAs: {
        const QString file = extractedFilePath();
        if (!QFileInfo(file).isFile()) {
            main->SayInCenter(tr("No files..."), 1500);
            return false;
        }
        if (kind == TExtractType::xtExtractForView)
            shellLauncher().open(file);
        else if (kind == TExtractType::xtExtractForViewAsText)
            shellLauncher().openInTextEditor(file);
        else
            shellLauncher().openWithChooser(file);
        return true;
    }
    case TExtractType::xtExtractForRenaming:
    case TExtractType::xtExtractCtrlV:
    case TExtractType::xtExtractForScanning:
        // The caller takes the files from fExtractDir.
        return true;
    }
    return false;
}

void TfrmExtract::showSummary(bool console)
{
    TfrmPackInfo *info = forms().frmPackInfo;
    TfrmSettings *settings = forms().frmSettings;
    if (settings && settings->chkHideInform->isChecked())
        return;
    info->fCase = 2;
    if (console)
        info->PackInfo = archInf;
    info->PackInfo.fArchName = QFileInfo(fArchName).fileName();
    info->fDestDir = m_destination;
    info->exec();
}

qintptr TfrmExtract::handleMessage(quint32 msg, WParam wParam, LParam)
{
    if (msg == WM_NEED_PASSWORD)
        onNeedPassword();
    else if (msg == WM_EXTRACT_ERROR)
        onConsoleError(int(wParam));
    return 0;
}

void TfrmExtract::onNeedPassword()
{
    if (m_state != RunState::Running)
        return;
    // Stop the workers before asking.
    if (m_kill)
        m_kill->store(true);
    if (ExtractThread)
        ExtractThread->Kill();
    TfrmProgress *progress = forms().frmProgress;
    const std::optional<QString> password = userPrompts().askPassword(progress, fArchName);
    if (password) {
        fPwd = *password;
        m_state = RunState::PasswordGiven;
        sendMessage(progress, WM_PROGRESS_RETRY, 0, 0);
    } else {
        m_state = RunState::Cancelled;
        sendMessage(progress, WM_PROGRESS_ABORT, 0, 0);
    }
}

void TfrmExtract::onConsoleError(int kind)
{
    if (m_state != RunState::Running)
        return;
    m_state = RunState::Failed;
    if (ExtractThread)
        ExtractThread->Kill();
    sendMessage(forms().frmProgress, WM_PROGRESS_RETRY, 0, 0);
    const QString archiverLine = m_consoleErrors.lastError();
    QString text;
    if (kind == kConsoleErrorOther) {
        // Not the archive's fault (a full disk, a file that cannot be written): the
        // archiver's own line says what happened.
        text = tr("Extraction failed:");
        if (!archiverLine.isEmpty())
            text += u' ' + archiverLine;
    } else {
        const bool damaged = kind == kConsoleErrorDamaged;
        text = damaged ? tr("Archive %s damaged") : tr("File %s not archive or damaged");
        text.replace(QLatin1String("%s"), QFileInfo(fArchName).fileName());
        if (damaged && !archiverLine.isEmpty())
            text += u'\n' + archiverLine;
    }
    userPrompts().showError(nullptr, text);
}

} // namespace bc
