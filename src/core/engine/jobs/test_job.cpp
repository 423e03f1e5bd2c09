/*
 * Tests an archive given as a folder plus a file name. The engine comes from the table (the
 * library by default), and the joined path names the attempt. A completed attempt keeps the run's
 * summary, stamps it with that path and ends Succeeded.
 */
#include "core/engine/jobs/test_job.h"

#include "core/engine/archive_backend.h"
#include "core/util/path_utils.h"

namespace bc::engine {

TestJob::TestJob(TestRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Test, m_request.name).value_or(Backend::Library))
{
    setPassword(m_request.password);
}

TestJob::~TestJob()
{
    dropAttempts();
}

QString TestJob::archivePath() const
{
    return joinPath(folderPathText(m_request.folder), m_request.name);
}

void TestJob::doStart()
{
    const TestOrder order{m_request.folder, m_request.name, password(), m_request.programFolder,
                          m_request.nameCodePage};
    runAttempt(makeBackend(m_backend)->test(order), archivePath());
}

void TestJob::attemptCompleted(BackendRun &run)
{
    // A run without a summary leaves a default one, so the archive name is still filled in.
    mutableSummary() = run.summary().value_or(console::OperationSummary());
    mutableSummary().archiveName = archivePath();
    finish(JobOutcome::Succeeded);
}

} // namespace bc::engine
