// The add itself: the checks of OK, then an add job under the progress dialog.
#include "gui/add/add_dialog.h"

#include "core/dialogs/pack_info_fields.h"
#include "core/dialogs/progress_cases.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/jobs/add_job.h"
#include "core/engine/questions.h"
#include "gui/app/operation_context.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

namespace bc {

// The checks run in order and stop at the first failure, which is shown through the context's
// questions before false is returned. The two passwords are compared after trimming, and only
// while they are hidden. With "show" checked, the second box is ignored.
bool AddDialog::checkInput()
{
    if (edArchName->text().trimmed().isEmpty()) {
        m_context.questions->showError(tr("Please set archive name"));
        edArchName->setFocus();
        return false;
    }
    if (!chkPasswordShow->isChecked() &&
        edPassword->text().trimmed() != edPassword2->text().trimmed()) {
        m_context.questions->showError(tr("Please set correct password"));
        edArchName->setFocus();
        return false;
    }
    return true;
}

void AddDialog::confirmAdd()
{
    // The dialog stays open after a message so the user can correct the input.
    if (!checkInput())
        return;
    // While an earlier add still runs, the progress dialog is asked to cancel it first. If it does
    // not cancel, no new add starts.
    if (m_active && !m_context.progress->cancelOperation())
        return;
    startAdd();
}

engine::AddRequest AddDialog::requestFromControls() const
{
    engine::AddRequest request;
    request.archive = requestedArchive;
    request.type = cbArchType->currentText();
    request.folder = sourceFolder;
    request.innerFolder = folderInArchive;
    request.selection = copyOwningList(sourceRows);
    request.listFileArgument = listFileArgument;
    request.workFolder = m_context.workingFolder;
    // A combo box with no current item reports -1. That is clamped to 0, the first mode.
    request.mode = AddUpdateMode(std::max(0, cbAddType->currentIndex()));
    request.compressionIndex = cbCompression->currentIndex();
    request.encryptionIndex = cbEncryption->currentIndex();
    request.encryptFileNames = chkFileNameEncryption->isChecked();
    request.password = edPassword->text();
    return request;
}

// The progress case comes from the job's backend and, for the library backend, from whether the
// dialog was started from the file manager. m_active is true only while runJob runs, which is what
// confirmAdd and isActive rely on.
int AddDialog::runAddJob(engine::AddJob &job, const QString &label)
{
    int progressCase = ProgressCase::ConsoleAdd;
    if (job.backend() == engine::Backend::Library)
        progressCase =
            startedFromFileManager ? ProgressCase::LibraryAddFromShell : ProgressCase::LibraryAdd;
    m_active = true;
    const int result = m_context.progress->runJob(job, progressCase, label);
    m_active = false;
    return result;
}

void AddDialog::startAdd()
{
    // The edit text is resolved against sourceFolder, and both archive fields start equal. The
    // summary is reset so an earlier add's result never stands for this one.
    lastArchive = archivePathFromEdit(edArchName->text(), sourceFolder);
    requestedArchive = lastArchive;
    lastSummary = console::OperationSummary();
    engine::AddJob job(requestFromControls(), *m_context.questions);
    // The dialog steps aside only once an engine runs: a request that fails before
    // leaves it open for another try.
    connect(&job, &engine::AddJob::engineStarting, this, &QWidget::hide);
    const int result = runAddJob(job, requestedArchive);
    // No engine started means the request failed early. The dialog was never hidden and stays open
    // for another try.
    if (!job.engineStarted())
        return;
    // A console add accepts the dialog in every outcome, but shows the summary only when the
    // outcome is kFinished. An aborted run accepts with no summary.
    if (job.backend() == engine::Backend::Console) {
        if (result == ProgressDialog::kFinished) {
            lastSummary = job.summary();
            showConsoleSummary(lastSummary);
        }
        accept();
        return;
    }
    // A library add started from the file manager closes the dialog instead of accepting it.
    if (startedFromFileManager)
        close();
    else
        accept();
}

// The request is built without the dialog's controls. The type is the archive's suffix ("a/b.arc"
// gives "arc"), and oneFile names the single file. Nothing is connected to engineStarting, so the
// dialog is neither shown nor hidden here.
int AddDialog::addSingleFile(const QString &archive, const QString &file, const QString &password,
                             const QString &fileFolder, const QString &innerFolder)
{
    lastArchive = archive;
    requestedArchive = archive;
    engine::AddRequest request;
    request.archive = archive;
    request.type = QFileInfo(archive).suffix();
    request.oneFile = file;
    request.folder = fileFolder;
    request.innerFolder = innerFolder;
    request.password = password;
    engine::AddJob job(std::move(request), *m_context.questions);
    return runAddJob(job, archive);
}

void AddDialog::showConsoleSummary(const console::OperationSummary &summary)
{
    // Skipped entirely when the options hide information. Otherwise the shared pack-info dialog is
    // filled and run modally.
    if (m_context.options().hideInformation)
        return;
    PackInfoDialog *info = m_context.packInfo;
    info->displayCase = PackInfoCase::Add;
    info->summary = summary;
    info->exec();
}

} // namespace bc
