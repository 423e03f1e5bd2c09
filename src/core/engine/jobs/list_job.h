#pragma once

#include "core/browse/list_entries.h"
#include "core/engine/console/list_output.h"
#include "core/engine/jobs/archive_job.h"

namespace bc::engine {

struct ListRequest
{
    QString archive;  // the archive's full path
    QString password; // known before the first attempt; empty: none
    // Legacy names are decoded with it; nullopt: the page they show.
    NameCodePage nameCodePage = {};
};

// Reads an archive's entries with the engine the table gives for listing. Entries arrive
// as entriesFound batches while the archive is read; a window stores them and switches
// to the archive once finished(Succeeded) comes. Any other end means the archive is not
// shown: Failed has told the user why already (a file no engine opens: an error box from
// the console archiver, a notice from the library; a file no format claims: nothing),
// Cancelled was a kill or a password question the user declined.
class ListJob : public ArchiveJob
{
    Q_OBJECT
public:
    ListJob(const ListRequest &request, Questions &questions, QObject *parent = nullptr);
    ~ListJob() override;

    const QString &archive() const { return m_archive; }

signals:
    // An attempt begins: entries of an earlier attempt (before a password was given) are
    // void. Emitted at start() and at every password retry.
    void attemptStarted();
    void entriesFound(const bc::ListEntryBatch &batch);
    // How the names were decoded (the library's listings; before finished).
    void namesEncodingFound(const bc::engine::NamesEncoding &names);

protected:
    void doStart() override;

private:
    const QString m_archive;
    const NameCodePage m_nameCodePage;
};

} // namespace bc::engine
