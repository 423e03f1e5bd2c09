/*
 * Sets up and runs a delete. The constructor takes the engine from the table for this archive,
 * with the library when the table gives none, and filters the requested names once. doStart passes
 * those names to that engine's remove run, together with the folder, the current password and the
 * code page. If no names are left, the job ends Cancelled before any engine runs.
 */
#include "core/engine/jobs/delete_job.h"

#include "core/engine/archive_backend.h"

namespace bc::engine {

namespace {

QStringList namesToDelete(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        QString bare = trimmed;
        bare.replace(u'\\', u'/');
        // "", "*" or "/*" would name the whole current folder, which no one selected.
        while (bare.endsWith(u'*') || bare.endsWith(u'/'))
            bare.chop(1);
        if (!bare.isEmpty())
            kept << trimmed;
    }
    return kept;
}

} // namespace

DeleteJob::DeleteJob(DeleteRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Delete, m_request.archive).value_or(Backend::Library)),
      m_names(namesToDelete(m_request.names))
{
    setPassword(m_request.password);
}

DeleteJob::~DeleteJob()
{
    dropAttempts();
}

void DeleteJob::doStart()
{
    if (m_names.isEmpty()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    DeleteOrder order;
    order.archive = m_request.archive;
    order.names = m_names;
    order.folder = m_request.folder;
    order.password = password();
    order.programFolder = m_request.programFolder;
    order.nameCodePage = m_request.nameCodePage;
    runAttempt(makeBackend(m_backend)->remove(order), m_request.archive);
}

} // namespace bc::engine
