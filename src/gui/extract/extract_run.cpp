// Running an extraction: the request for the job, and what each kind does with the files.
#include "gui/extract/extract_dialog.h"

#include "core/dialogs/progress_cases.h"
#include "core/engine/jobs/extract_job.h"
#include "core/platform/shell_launcher.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "gui/app/operation_context.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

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

ExtractSource singleEntrySource(const QString &archive, const QString &name,
                                const QString &password)
{
    ExtractSource source;
    source.archive = archive;
    source.password = password;
    source.namesArgument = name;
    source.fromOpenArchive = true;
    auto entry = std::make_unique<TFilesFlat>();
    entry->Name = name;
    if (entry->Name.size() > 1 && entry->Name.startsWith(u'"') && entry->Name.endsWith(u'"'))
        entry->Name = entry->Name.mid(1, entry->Name.size() - 2);
    source.selection.push_back(std::move(entry));
    return source;
}

int ExtractDialog::askAndExtract(ExtractSource source, const QString &folder)
{
    m_source = std::move(source);
    m_proposedIn = folder;
    edArchName->setEnabled(true);
    btnBrowse->setEnabled(true);
    return exec();
}

bool ExtractDialog::extractForViewing(ExtractSource source, TExtractType kind)
{
    m_source = std::move(source);
    m_folder = viewFolder(m_context.workingFolder);
    return extract(kind);
}

bool ExtractDialog::extractInto(ExtractSource source, const QString &folder, TExtractType kind)
{
    m_source = std::move(source);
    m_folder = folder;
    return extract(kind);
}

bool ExtractDialog::extract(TExtractType kind)
{
    engine::ExtractJob job(requestFor(kind, m_folder), *m_context.questions);
    return runAndFinish(kind, job);
}

engine::ExtractRequest ExtractDialog::requestFor(TExtractType kind,
                                                 const QString &destination) const
{
    engine::ExtractRequest request;
    request.archive = m_source.archive;
    request.password = m_source.password;
    // The library takes the selection only from the archive the window shows.
    if (m_source.fromOpenArchive)
        request.selection = selectionNames(m_source.selection);
    request.consoleNames = m_source.namesArgument;
    request.destination = destination;
    request.merge = kind == TExtractType::xtExtractGeneral;
    if (request.merge) {
        request.pathMode = PathMode(qBound(0, cbPathType->currentIndex(), 1));
        request.overwrite = OverwriteMode(qBound(0, cbOverwrite->currentIndex(), 3));
    }
    if (request.merge || kind == TExtractType::xtExtractDragDrop)
        request.innerFolder = m_source.fromOpenArchive && !m_source.selection.empty()
                                  ? m_source.innerFolder
                                  : QString();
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
        m_context.progress->runJob(job, progressCase, QFileInfo(m_source.archive).fileName());
    m_source.password = job.password();
    if (result != ProgressDialog::kFinished)
        return false;

    switch (kind) {
    case TExtractType::xtExtractGeneral:
        showSummary(job.summary(), job.destination());
        if (m_context.options().showExtractedFolder)
            shellLauncher().explore(job.destination());
        return true;
    case TExtractType::xtExtractForView:
    case TExtractType::xtExtractForViewAsText:
    case TExtractType::xtExtractForOpenAs: {
        const QString file = extractedFilePath();
        if (!QFileInfo(file).isFile()) {
            m_context.say(tr("No files..."), 1500);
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

QString ExtractDialog::extractedFilePath() const
{
    QString name = m_source.namesArgument;
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return JoinPath(m_folder, name);
}

void ExtractDialog::showSummary(const console::TPackInfo &summary, const QString &destination)
{
    PackInfoDialog *info = m_context.packInfo;
    info->PackInfo = summary;
    if (m_context.options().hideInformation)
        return;
    info->fCase = 2;
    info->PackInfo.fArchName = QFileInfo(m_source.archive).fileName();
    info->fDestDir = destination;
    info->exec();
}

} // namespace bc
