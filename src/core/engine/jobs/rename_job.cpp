/*
 * Sets up and runs a rename. The constructor takes the engine from the table (the library by
 * default). doStart ends Cancelled when the name would not change; otherwise it gives that engine
 * the trimmed old and new names along with the folder, password, work folder and code page.
 */
#include "core/engine/jobs/rename_job.h"

#include "core/engine/archive_backend.h"

namespace bc::engine {

RenameJob::RenameJob(RenameRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Rename, m_request.archive).value_or(Backend::Library))
{
    setPassword(m_request.password);
}

RenameJob::~RenameJob()
{
    dropAttempts();
}

bool RenameJob::changesName() const
{
    const QString newName = m_request.newName.trimmed();
    // Example: old "Readme.txt" and new " README.TXT " compare equal ignoring case, so the result
    // is false. A blank new name is also false.
    return !newName.isEmpty() &&
           m_request.oldName.trimmed().compare(newName, Qt::CaseInsensitive) != 0;
}

void RenameJob::doStart()
{
    if (!changesName()) {
        finish(JobOutcome::Cancelled);
        return;
    }
    RenameOrder order;
    order.archive = m_request.archive;
    order.folder = m_request.folder;
    order.oldName = m_request.oldName.trimmed();
    order.newName = m_request.newName.trimmed();
    order.password = password();
    order.workFolder = m_request.workFolder;
    order.programFolder = m_request.programFolder;
    order.nameCodePage = m_request.nameCodePage;
    runAttempt(makeBackend(m_backend)->rename(order), m_request.archive);
}

} // namespace bc::engine
