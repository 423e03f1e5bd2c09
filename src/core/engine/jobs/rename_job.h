#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>

namespace bc::engine {

// One file of an archive's folder to get a new name in that folder.
struct RenameRequest
{
    QString archive;
    QString folder; // the current folder inside the archive; empty at its root
    QString oldName;
    QString newName;
    QString password;   // empty: none known yet
    QString workFolder; // the private working folder; empty: privateUserTmpDir()
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
    NameCodePage nameCodePage = {}; // the names are decoded with it, as the window shows them
};

// Renames one file inside an archive with the engine the table gives. The library
// rewrites the archive with the new name; for ".arc" the file is taken out into a private
// work folder, renamed there, added under the new name, and the old entry deleted only
// after the add succeeded. A password the archive wants is asked and the whole rename
// run again. A kill or a failure leaves the archive with its old entry. Names that differ
// only in case or blanks change nothing: the job ends Cancelled without running an engine.
class RenameJob final : public ArchiveJob
{
    Q_OBJECT
public:
    RenameJob(RenameRequest request, Questions &questions, QObject *parent = nullptr);
    ~RenameJob() override;

    Backend backend() const { return m_backend; }
    // Whether the new name is another name than the old one (trimmed, any case).
    bool changesName() const;

protected:
    void doStart() override;

private:
    const RenameRequest m_request;
    const Backend m_backend;
};

} // namespace bc::engine
