// Running an extraction: the request for the job, and what each kind does with the files.
#include "gui/extract/extract_dialog.h"

#include "core/dialogs/progress_cases.h"
#include "core/engine/jobs/extract_job.h"
#include "core/platform/shell_launcher.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "gui/app/app_forms.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/prefs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPointer>

namespace bc {

using platform::shellLauncher;

namespace {

QStringList selectionNames(const OwningList<TFilesFlat> &selection)
{
    QStringList names;
    for (const auto &row : selection)
        names << row->Name;
    return names;
}

// Kinds whose folder is the caller's own scratch folder; the view folder is shared.
bool writesIntoScratchFolder(TExtractType kind)
{
    return kind == TExtractType::xtExtractDragDrop || kind == TExtractType::xtExtractCtrlV ||
           kind == TExtractType::xtExtractForScanning;
}

} // namespace

bool ExtractDialog::ExtractSingleFile(const QString &archive, const QString &name,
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
    m_folder = folder.isEmpty() ? viewFolder(forms().frmMainArch->fUserTmpDir) : folder;
    return AllTypeExtract(kind);
}

bool ExtractDialog::ExtractFiles(const QString &archive, const QString &password,
                                 const QString &folder, TExtractType kind,
                                 OwningList<TFilesFlat> selection, const QString &namesArgument)
{
    fArchName = archive;
    fPwd = password;
    SelList = std::move(selection);
    fFilesForArch = namesArgument;
    m_folder = folder;
    return AllTypeExtract(kind);
}

bool ExtractDialog::AllTypeExtract(TExtractType kind)
{
    DialogQuestions questions = jobQuestions();
    engine::ExtractJob job(requestFor(kind, m_folder), questions);
    return runAndFinish(kind, job);
}

DialogQuestions ExtractDialog::jobQuestions()
{
    QPointer<MainWindow> main = forms().frmMainArch;
    return DialogQuestions(forms().frmProgress, [main](const QString &text) {
        // Told only when something failed: it stays until the user has read it.
        if (main)
            main->SayErrorInCenter(text);
    });
}

engine::ExtractRequest ExtractDialog::requestFor(TExtractType kind,
                                                 const QString &destination) const
{
    engine::ExtractRequest request;
    request.archive = fArchName;
    request.password = fPwd;
    // The library takes the selection only from the archive the window shows.
    if (!forms().frmMainArch->fMode)
        request.selection = selectionNames(SelList);
    request.consoleNames = fFilesForArch;
    request.destination = destination;
    request.merge = kind == TExtractType::xtExtractGeneral;
    if (request.merge) {
        request.pathMode = PathMode(qBound(0, cbPathType->currentIndex(), 1));
        request.overwrite = OverwriteMode(qBound(0, cbOverwrite->currentIndex(), 3));
    }
    if (request.merge || kind == TExtractType::xtExtractDragDrop)
        request.innerFolder = innerFolderToLift();
    request.scratchDestination = writesIntoScratchFolder(kind);
    return request;
}

bool ExtractDialog::runAndFinish(TExtractType kind, engine::ExtractJob &job)
{
    const int progressCase = job.backend() == engine::Backend::Console
                                 ? ProgressCase::ConsoleExtract
                                 : LibraryProgressCase(kind, job.extractsSelection());
    job.setSelectionSizeShown(progressCaseInfo(progressCase).takesLibraryTexts);
    const int result =
        forms().frmProgress->runJob(job, progressCase, QFileInfo(fArchName).fileName());
    fPwd = job.password();
    if (result != ProgressDialog::kFinished)
        return false;

    MainWindow *main = forms().frmMainArch;
    switch (kind) {
    case TExtractType::xtExtractGeneral:
        showSummary(job.summary(), job.destination());
        if (main->fShowExtractedInExplorer)
            shellLauncher().explore(job.destination());
        return true;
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
    case TExtractType::xtExtractDragDrop:
    case TExtractType::xtExtractForRenaming:
    case TExtractType::xtExtractCtrlV:
    case TExtractType::xtExtractForScanning:
        // The caller takes the files from its folder.
        return true;
    }
    return false;
}

QString ExtractDialog::innerFolderToLift() const
{
    // Only a selection made inside a folder of the shown archive carries that folder's
    // path; a whole archive keeps its tree.
    const MainWindow *main = forms().frmMainArch;
    if (main->fMode || SelList.empty())
        return {};
    return FolderPathText(main->currentFolderText().trimmed());
}

QString ExtractDialog::extractedFilePath() const
{
    QString name = fFilesForArch;
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return JoinPath(m_folder, name);
}

void ExtractDialog::showSummary(const console::TPackInfo &summary, const QString &destination)
{
    PackInfoDialog *info = forms().frmPackInfo;
    SettingsDialog *settings = forms().frmSettings;
    info->PackInfo = summary;
    if (settings && settings->chkHideInform->isChecked())
        return;
    info->fCase = 2;
    info->PackInfo.fArchName = QFileInfo(fArchName).fileName();
    info->fDestDir = destination;
    info->exec();
}

} // namespace bc
