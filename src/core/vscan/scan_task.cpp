/*
 * Holds one file's scan data behind a mutex; each accessor takes the lock, so a reader gets a
 * whole snapshot. transition() is the compare-and-set that claims work. update() refuses writes
 * after UserStop, while modify() does not. The job is held weakly, so the task does not keep its
 * job alive.
 */
#include "core/vscan/scan_task.h"

#include "core/vscan/scan_job.h"

namespace bc::vscan {

ScanTask::ScanTask(QString fileName, ScanState initial) : m_fileName(std::move(fileName))
{
    m_data.state = initial;
}

ScanTaskData ScanTask::data() const
{
    QMutexLocker lock(&m_lock);
    // Returns a copy: later changes do not reach the caller.
    return m_data;
}

ScanState ScanTask::state() const
{
    QMutexLocker lock(&m_lock);
    return m_data.state;
}

void ScanTask::setState(ScanState state)
{
    QMutexLocker lock(&m_lock);
    m_data.state = state;
}

bool ScanTask::transition(ScanState from, ScanState to)
{
    QMutexLocker lock(&m_lock);
    if (m_data.state != from)
        return false;
    m_data.state = to;
    return true;
}

bool ScanTask::update(const std::function<void(ScanTaskData &)> &edit)
{
    QMutexLocker lock(&m_lock);
    // Only UserStop blocks the edit; other final states still accept it.
    if (m_data.state == ScanState::UserStop)
        return false;
    // `edit` runs under the non-recursive lock, so it must not call this task's own methods.
    edit(m_data);
    return true;
}

void ScanTask::modify(const std::function<void(ScanTaskData &)> &edit)
{
    QMutexLocker lock(&m_lock);
    edit(m_data);
}

void ScanTask::attachJob(const std::shared_ptr<ScanJob> &job)
{
    QMutexLocker lock(&m_lock);
    m_job = job;
}

std::shared_ptr<ScanJob> ScanTask::currentJob() const
{
    QMutexLocker lock(&m_lock);
    // Empty when no job was attached or the job has already been destroyed.
    return m_job.lock();
}

ScanState ScanTask::stop()
{
    std::shared_ptr<ScanJob> job;
    ScanState before;
    {
        QMutexLocker lock(&m_lock);
        before = m_data.state;
        if (!isStoppable(before))
            return before;
        m_data.state = ScanState::UserStop;
        job = m_job.lock();
    }
    // Outside the lock: the job's abort may wait for nothing, but it reports by signals.
    if (job)
        job->kill();
    return before;
}

} // namespace bc::vscan
