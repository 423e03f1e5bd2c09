/*
 * Runs the hashing step for one scan task. It hashes the task's file with the chosen digests under
 * the job's abort flag, writes the results into the task, and then emits a refresh.
 */
#include "core/vscan/hash_job.h"

#include "core/vscan/scan_events.h"

namespace bc::vscan {

HashJob::HashJob(ScanContextPtr context, ScanTaskPtr task, HashChoice choice)
    : ScanJob(std::move(context)), m_task(std::move(task)), m_choice(choice)
{}

void HashJob::run()
{
    const std::optional<FileHashes> hashes =
        hashFile(m_task->fileName(), m_choice, abortSignal()->flag());
    // An aborted run leaves the task untouched and emits nothing.
    if (aborted())
        return;
    m_task->update([&](ScanTaskData &d) {
        // If the task has left GettingHash in the meantime (stopped, say), it keeps its state and
        // the hashes are dropped.
        if (d.state != ScanState::GettingHash)
            return;
        if (!hashes) {
            d.state = ScanState::Error;
            return;
        }
        if (m_choice.md5)
            d.md5 = hashes->md5;
        if (m_choice.sha1)
            d.sha1 = hashes->sha1;
        if (m_choice.sha256)
            d.sha256 = hashes->sha256;
        if (m_choice.crc32)
            d.crc32 = hashes->crc32;
        d.state = ScanState::HaveHash;
    });
    emit events()->refresh(0);
}

} // namespace bc::vscan
