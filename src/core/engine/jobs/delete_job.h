#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>
#include <QStringList>

namespace bc::engine {

// What the Delete command removes from an archive.
struct DeleteRequest
{
    QString archive;
    // Names relative to `folder`; a folder ("docs/*", "docs/" or "docs") goes with
    // everything below it.
    QStringList names;
    QString folder;   // the current folder inside the archive; empty at its root
    QString password; // empty: none known yet
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
    NameCodePage nameCodePage = {}; // the names are decoded with it, as the window shows them
};

// Deletes entries of an archive with the engine the table gives (the console archiver's
// "d", or the library rewriting the archive). A password the archive wants is asked and
// the whole delete run again; a file that is no archive ends as Failed with the strings
// table's message. The archive is replaced only when the delete is complete: a kill or a
// failure leaves it as it was. No name to delete starts nothing (the job is Cancelled).
class DeleteJob final : public ArchiveJob
{
    Q_OBJECT
public:
    DeleteJob(DeleteRequest request, Questions &questions, QObject *parent = nullptr);
    ~DeleteJob() override;

    Backend backend() const { return m_backend; }
    // The names that are deleted: the request's without blanks around them and without
    // names that stand for nothing (or for the whole folder).
    const QStringList &names() const { return m_names; }

protected:
    void doStart() override;

private:
    const DeleteRequest m_request;
    const Backend m_backend;
    const QStringList m_names;
};

} // namespace bc::engine
