#pragma once

#include "core/engine/add/add_request.h"
#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

namespace bc::engine {

// Adds files to a new or an existing archive with the engine the table gives for the
// type. The console route keeps the archiver's last error line as the message and the
// archiver's summary for the information window, writes "rar" as a ".zip" under a work
// name that goes back to the user's name at the end, and removes the work files a
// stopped or failed run leaves. The library route says why it failed as a notice in the
// middle of the window. A kill leaves an existing archive as it was.
class AddJob : public ArchiveJob
{
    Q_OBJECT
public:
    AddJob(AddRequest request, Questions &questions, QObject *parent = nullptr);
    ~AddJob() override;

    Backend backend() const { return m_backend; }
    // Whether the last start got as far as running an engine: a request that fails before
    // (no list file, the "rar" work name taken) changed nothing and ran nothing.
    bool engineStarted() const { return m_engineStarted; }

signals:
    // The engine is about to run: the add dialog steps aside for the progress window.
    void engineStarting();

protected:
    void doStart() override;
    void attemptCompleted(BackendRun &run) override;

private:
    const AddRequest m_request;
    const Backend m_backend;
    bool m_engineStarted = false;
};

} // namespace bc::engine
