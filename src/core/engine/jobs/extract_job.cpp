#include "core/engine/jobs/extract_job.h"

#include "core/engine/archive_backend.h"
#include "core/engine/backend_run.h"
#include "core/engine/questions.h"
#include "core/util/folder_ops.h"

#include <QDir>

namespace bc::engine {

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
    dropAttempts();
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
        if (!prepareStagingFolder(m_request.destination, &staging))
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
    if (!prepareDestination() || engineFolder().isEmpty()) {
        finish(JobOutcome::Failed, destinationRefusedText());
        return;
    }
    ExtractOrder order;
    order.archive = m_request.archive;
    order.password = password();
    order.selection = extractsSelection() ? m_request.selection : QStringList();
    order.consoleNames = m_request.consoleNames;
    // The library writes straight into the destination what meets nothing there; only
    // the rest goes through the staging folder and the merge. Without paths or lifted
    // out of an inner folder the tree is reshaped first, so all of it is staged.
    const bool direct = m_request.merge && m_backend == Backend::Library &&
                        m_request.pathMode == PathMode::FullPath && m_request.innerFolder.isEmpty();
    order.folder = direct ? m_staging.destination : engineFolder();
    if (direct) {
        order.conflictFolder = m_staging.path;
        // "Overwrite" asks nothing: a file replaces the user's beside it, at the end.
        order.replaceFiles = m_request.overwrite == OverwriteMode::Overwrite;
    }
    order.selectionSizeShown = m_selectionSizeShown;
    order.programFolder = m_request.programFolder;
    m_incompleteText.clear();
    order.nameCodePage = m_request.nameCodePage;
    runAttempt(makeBackend(m_backend)->extract(order), m_request.archive);
    // The warning of an extraction: some items are missing from what it completes (it has
    // been shown already).
    connect(attempt(), &BackendRun::warning, this,
            [this](const QString &text) { m_incompleteText = text; });
}

void ExtractJob::discardAttempt()
{
    // What the stopped attempt wrote would meet the next one's files; a fresh staging
    // folder is made rather than the old name used again.
    if (!m_request.merge || m_staging.path.isEmpty())
        return;
    deleteFolderTree(m_staging.path);
    m_staging.path = createHiddenTempFolder(m_staging.destination);
}

void ExtractJob::attemptCompleted(BackendRun &run)
{
    mutableSummary() = run.summary().value_or(console::OperationSummary());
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
        if (!finishGeneralExtraction(m_staging, options, false, &error)) {
            finish(JobOutcome::Failed, error);
            return;
        }
    } else if (!liftInnerFolder(m_request.destination, m_request.innerFolder, &error)) {
        finish(JobOutcome::Failed, error);
        return;
    }
    if (!m_incompleteText.isEmpty()) {
        finish(JobOutcome::Failed, m_incompleteText, true);
        return;
    }
    finish(JobOutcome::Succeeded);
}

void ExtractJob::discardFiles()
{
    m_filesPending = false;
    if (m_request.merge)
        discardStagingFolder(m_staging);
    else if (m_request.scratchDestination)
        deleteFolderTree(m_request.destination);
}

void ExtractJob::onFinished(JobOutcome outcome)
{
    if (outcome != JobOutcome::Succeeded && m_filesPending)
        discardFiles();
    // A later start prepares anew.
    m_prepared = false;
}

} // namespace bc::engine
