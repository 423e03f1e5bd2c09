/*
 * Runs a listing. Each start announces a new attempt and asks the table's engine (the library by
 * default) for a list run with the current password and code page. It forwards that run's encoding
 * and entry signals, then hands the run to runAttempt.
 */
#include "core/engine/jobs/list_job.h"

#include "core/engine/archive_backend.h"

namespace bc::engine {

ListJob::ListJob(const ListRequest &request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_archive(request.archive),
      m_nameCodePage(request.nameCodePage)
{
    setPassword(request.password);
}

ListJob::~ListJob()
{
    dropAttempts();
}

void ListJob::doStart()
{
    emit attemptStarted();
    const Backend backend =
        backendFor(ArchiveOperation::List, m_archive).value_or(Backend::Library);
    std::unique_ptr<BackendRun> run =
        makeBackend(backend)->list(m_archive, password(), m_nameCodePage);
    // Both connections are made before runAttempt takes the run, because run.get() is null once
    // the pointer has been moved.
    connect(run.get(), &BackendRun::namesEncodingFound, this, &ListJob::namesEncodingFound);
    connect(run.get(), &BackendRun::entriesFound, this, [this](const ListEntryBatch &batch) {
        // Entries read after a kill belong to no listing.
        if (!wasKilled())
            emit entriesFound(batch);
    });
    runAttempt(std::move(run), m_archive);
}

} // namespace bc::engine
