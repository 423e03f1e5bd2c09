/*
 * Runs an add as one attempt of the backend the table gives for the request's type. The backend is
 * chosen once, at construction, from the request as already normalized. Each start, including a
 * password retry, asks that backend for a fresh add run. A completed run's summary is copied into
 * the job under the request's archive name.
 */
#include "core/engine/jobs/add_job.h"

#include "core/engine/archive_backend.h"

namespace bc::engine {

namespace {

AddRequest withOneFileSelected(AddRequest request)
{
    // The library route knows no one-file command: it adds a selection of that file.
    if (!request.oneFile.isEmpty()) {
        // Any selection given alongside oneFile is replaced by a single row naming that file.
        request.selection.clear();
        auto entry = std::make_unique<ViewRow>();
        entry->name = request.oneFile;
        request.selection.push_back(std::move(entry));
    }
    return request;
}

Backend backendOf(const AddRequest &request)
{
    const QString type = request.type.trimmed();
    // An explicit type such as "zip" is looked up as the name ".zip"; without one, the archive's
    // own name decides. No backend in the table means the library.
    const QString name = type.isEmpty() ? request.archive : QLatin1Char('.') + type;
    return backendFor(ArchiveOperation::Add, name).value_or(Backend::Library);
}

} // namespace

// m_backend is computed from m_request, which works because m_request is declared before
// m_backend.
AddJob::AddJob(AddRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(withOneFileSelected(std::move(request))),
      m_backend(backendOf(m_request))
{
    setPassword(m_request.password);
}

AddJob::~AddJob()
{
    // Attempts are stopped and waited for here, while this job's members still exist.
    dropAttempts();
}

void AddJob::doStart()
{
    // Reset on every start, including a password retry, so engineStarted() describes only the last
    // start.
    m_engineStarted = false;
    std::unique_ptr<BackendRun> run = makeBackend(m_backend)->add(m_request, password());
    connect(run.get(), &BackendRun::engineStarting, this, [this] {
        m_engineStarted = true;
        emit engineStarting();
    });
    runAttempt(std::move(run), m_request.archive);
}

void AddJob::attemptCompleted(BackendRun &run)
{
    if (run.summary()) {
        mutableSummary() = *run.summary();
        mutableSummary().archiveName = m_request.archive;
    }
    finish(JobOutcome::Succeeded);
}

} // namespace bc::engine
