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

QStringList selectionNames(const OwningList<ViewRow> &selection)
{
    QStringList names;
    for (const auto &row : selection)
        names << row->name;
    return names;
}

// Kinds whose folder is the caller's own scratch folder; the view folder is shared.
bool writesIntoScratchFolder(ExtractPurpose kind)
{
    // Only these three kinds write into a folder the caller supplies for itself; the view kinds
    // share the view folder.
    return kind == ExtractPurpose::DragDrop || kind == ExtractPurpose::Paste ||
           kind == ExtractPurpose::Scanning;
}

} // namespace

// The console archiver gets the name exactly as given, while the library selection loses one pair
// of surrounding quotes: "\"a b.txt\"" stays quoted in namesArgument and becomes a b.txt in the
// selection.
ExtractSource singleEntrySource(const QString &archive, const QString &name,
                                const QString &password)
{
    ExtractSource source;
    source.archive = archive;
    source.password = password;
    source.namesArgument = name;
    source.fromOpenArchive = true;
    auto entry = std::make_unique<ViewRow>();
    entry->name = name;
    // The size check keeps a lone quote character from being stripped.
    if (entry->name.size() > 1 && entry->name.startsWith(u'"') && entry->name.endsWith(u'"'))
        entry->name = entry->name.mid(1, entry->name.size() - 2);
    source.selection.push_back(std::move(entry));
    return source;
}

// Only the source and the folder are stored here; showEvent fills in the proposed destination once
// exec() shows the dialog.
int ExtractDialog::askAndExtract(ExtractSource source, const QString &folder)
{
    m_source = std::move(source);
    m_proposedIn = folder;
    edArchName->setEnabled(true);
    btnBrowse->setEnabled(true);
    return exec();
}

bool ExtractDialog::extractForViewing(ExtractSource source, ExtractPurpose kind)
{
    m_source = std::move(source);
    // The view kinds always write into the view folder derived from the working folder, whatever
    // the caller passes.
    m_folder = viewFolder(m_context.workingFolder);
    return extract(kind);
}

bool ExtractDialog::extractInto(ExtractSource source, const QString &folder, ExtractPurpose kind)
{
    m_source = std::move(source);
    m_folder = folder;
    return extract(kind);
}

bool ExtractDialog::extract(ExtractPurpose kind)
{
    // Without the dialog the job writes straight into m_folder, and the combos are not read.
    engine::ExtractJob job(requestFor(kind, m_folder), *m_context.questions);
    return runAndFinish(kind, job);
}

engine::ExtractRequest ExtractDialog::requestFor(ExtractPurpose kind,
                                                 const QString &destination) const
{
    engine::ExtractRequest request;
    request.archive = m_source.archive;
    request.password = m_source.password;
    // The library takes the selection only from the archive the window shows.
    if (m_source.fromOpenArchive)
        request.selection = selectionNames(m_source.selection);
    request.consoleNames = m_source.namesArgument;
    request.nameCodePage = m_context.nameCodePage(m_source.archive);
    request.destination = destination;
    // Only the General kind merges and reads the combos; qBound turns an index of -1 (no current
    // item) into 0, full path and query.
    request.merge = kind == ExtractPurpose::General;
    if (request.merge) {
        request.pathMode = PathMode(qBound(0, cbPathType->currentIndex(), 1));
        request.overwrite = OverwriteMode(qBound(0, cbOverwrite->currentIndex(), 3));
    }
    // The inner folder to lift entries out of is passed only for General and DragDrop, and only
    // for a non-empty selection of the open archive; otherwise it stays empty and entries keep
    // their full paths.
    if (request.merge || kind == ExtractPurpose::DragDrop)
        request.innerFolder = m_source.fromOpenArchive && !m_source.selection.empty()
                                  ? m_source.innerFolder
                                  : QString();
    request.scratchDestination = writesIntoScratchFolder(kind);
    return request;
}

bool ExtractDialog::runAndFinish(ExtractPurpose kind, engine::ExtractJob &job)
{
    // A console job has one fixed progress case; a library job's case depends on the kind and on
    // whether only a selection is extracted.
    const int progressCase = job.backend() == engine::Backend::Console
                                 ? ProgressCase::ConsoleExtract
                                 : libraryProgressCase(kind, job.extractsSelection());
    // The size line shows what the library knows: the unpacked total of the whole archive
    // as well as of a selection.
    job.setSelectionSizeShown(!progressCaseInfo(progressCase).compact);
    const int result =
        m_context.progress->runJob(job, progressCase, QFileInfo(m_source.archive).fileName());
    // The password is read back before the result check, so one entered during a cancelled or
    // failed run is still kept and password() returns it.
    m_source.password = job.password();
    // Any result other than a finished job returns false without the kind-specific steps below.
    if (result != ProgressDialog::kFinished)
        return false;

    switch (kind) {
    case ExtractPurpose::General:
        showSummary(job.summary(), job.destination());
        if (m_context.options().showExtractedFolder)
            shellLauncher().explore(job.destination());
        return true;
    case ExtractPurpose::View:
    case ExtractPurpose::ViewAsText:
    case ExtractPurpose::OpenWith: {
        // The file must exist as a regular file at the expected path; otherwise a short message is
        // shown and nothing is opened.
        const QString file = extractedFilePath();
        if (!QFileInfo(file).isFile()) {
            m_context.say(tr("No files..."), 1500);
            return false;
        }
        if (kind == ExtractPurpose::View)
            shellLauncher().open(file);
        else if (kind == ExtractPurpose::ViewAsText)
            shellLauncher().openInTextEditor(file);
        else
            shellLauncher().openWithChooser(file);
        return true;
    }
    case ExtractPurpose::OpenAsArchive:
        // The window opens the file itself.
        if (!QFileInfo(extractedFilePath()).isFile()) {
            m_context.say(tr("No files..."), 1500);
            return false;
        }
        return true;
    case ExtractPurpose::DragDrop:
    case ExtractPurpose::Renaming:
    case ExtractPurpose::Paste:
    case ExtractPurpose::Scanning:
        // The caller takes the files from its folder.
        return true;
    }
    // Reached only for a kind outside the cases listed above.
    return false;
}

QString ExtractDialog::extractedFilePath() const
{
    // The same quote stripping as singleEntrySource: with m_folder "/v" and namesArgument
    // "\"x.txt\"", joinPath gets "/v" and "x.txt".
    QString name = m_source.namesArgument;
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return joinPath(m_folder, name);
}

void ExtractDialog::showSummary(const console::OperationSummary &summary,
                                const QString &destination)
{
    PackInfoDialog *info = m_context.packInfo;
    // The summary is stored on the shared dialog before the hideInformation check, so it holds the
    // latest one even when nothing is shown.
    info->summary = summary;
    if (m_context.options().hideInformation)
        return;
    info->displayCase = 2;
    info->summary.archiveName = QFileInfo(m_source.archive).fileName();
    info->destinationFolder = destination;
    info->exec();
}

} // namespace bc
