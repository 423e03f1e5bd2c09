/*
 * Owns the scan tasks, one shared ScanContext and a thread pool, and starts one job per task step.
 * The mutex guards only the task list, the job list and the closing flag; states are read and
 * changed through each task's own methods. The context's callbacks tie jobs back to the list
 * through the post quota, back-off, one-time notices and sending a finished report. Most start
 * methods check the task's state first, so a call for a task that has moved on does nothing.
 */
#include "core/vscan/task_list.h"

#include "core/vscan/api_report_job.h"
#include "core/vscan/hash_job.h"
#include "core/vscan/regular_file.h"
#include "core/vscan/report_sender.h"
#include "core/vscan/rescan_poll_job.h"
#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/site_load_job.h"
#include "core/vscan/site_report_job.h"
#include "core/vscan/v3_report_job.h"
#include "core/vscan/v3_rescan_job.h"
#include "core/vscan/v3_upload_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bc::vscan {

namespace {

// The size of a file that can be opened for reading; -1 otherwise.
qint64 readableSize(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return -1;
    return file.size();
}

} // namespace

ScanTaskList::ScanTaskList(const ServiceConfig &config, const ScanTimings &timings,
                           std::shared_ptr<const ScanClock> clock, QObject *parent)
    : QObject(parent), m_events(new ScanEvents(this)),
      m_quota(timings.postQuota, timings.quotaWindowMs)
{
    qRegisterMetaType<ScanTaskPtr>();
    auto context = std::make_shared<ScanContext>();
    context->config = config;
    context->timings = timings;
    context->clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    context->events = m_events;
    // The callbacks capture this, so the list must outlive its jobs; the destructor's shutdown
    // waits for them.
    context->reportComplete = [this](const ScanTaskPtr &task) {
        // A finished report is passed on only when a report server is configured, and that job
        // belongs to no task.
        if (!m_context->config.reportServer.isEmpty())
            startJob(std::make_shared<ReportSenderJob>(m_context, task), nullptr);
    };
    context->takeQuota = [this](AbortSignal *abort) {
        // Waits in short pauses, so that Stop and a moved clock are seen soon.
        while (!m_quota.take(m_context->now()))
            if (!abort->pause(m_context->timings.pollPauseMs))
                return false;
        return !abort->isAborted();
    };
    context->backOff = [this] { m_quota.fill(m_context->now()); };
    context->notice = [this](ScanNotice notice) { noticeOnce(notice); };
    m_context = context;
    // Hash and site jobs start for every waiting task at once; most of them wait on
    // the network, not the processor.
    m_pool.setMaxThreadCount(32);
}

ScanTaskList::~ScanTaskList()
{
    shutdown();
}

void ScanTaskList::addPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return;
    if (info.isFile()) {
        const qint64 size = readableSize(path);
        // Unreadable files enter as Error and files over kScanSizeLimit as TooLarge, so they still
        // appear in the list.
        const ScanState state = size < 0                ? ScanState::Error
                                : size > kScanSizeLimit ? ScanState::TooLarge
                                                        : ScanState::None;
        addTask(std::make_shared<ScanTask>(info.absoluteFilePath(), state));
        return;
    }
    if (!info.isDir())
        return;
    const QDir dir(path);
    const QDir::Filters common = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // Files come before subfolders, each in name order, and hidden and system entries are
    // included.
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | common, QDir::Name))
        addPath(file.filePath());
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | common, QDir::Name))
        addPath(sub.filePath());
}

void ScanTaskList::addTask(const ScanTaskPtr &task)
{
    {
        QMutexLocker lock(&m_lock);
        m_tasks.append(task);
    }
    emit m_events->tasksChanged();
}

void ScanTaskList::clear()
{
    {
        QMutexLocker lock(&m_lock);
        m_tasks.clear();
    }
    emit m_events->tasksChanged();
}

QList<ScanTaskPtr> ScanTaskList::tasks() const
{
    QMutexLocker lock(&m_lock);
    return m_tasks;
}

qsizetype ScanTaskList::size() const
{
    QMutexLocker lock(&m_lock);
    return m_tasks.size();
}

StateCounts ScanTaskList::countStates() const
{
    StateCounts counts{};
    // Loops over the copy returned by tasks(), so the lock is not held while each task's state is
    // read.
    for (const ScanTaskPtr &task : tasks())
        ++counts[size_t(task->state())];
    return counts;
}

ScanTaskPtr ScanTaskList::firstFor(ScanState state) const
{
    for (const ScanTaskPtr &task : tasks())
        if (task->state() == state)
            return task;
    return nullptr;
}

QList<ScanTaskPtr> ScanTaskList::allFor(ScanState state) const
{
    QList<ScanTaskPtr> found;
    for (const ScanTaskPtr &task : tasks())
        if (task->state() == state)
            found.append(task);
    return found;
}

bool ScanTaskList::quotaNotExceeded()
{
    return m_quota.notExceeded(m_context->now());
}

void ScanTaskList::startJob(const std::shared_ptr<ScanJob> &job, const ScanTaskPtr &task)
{
    {
        QMutexLocker lock(&m_lock);
        if (m_closing)
            return;
        // Expired entries are pruned on each start, so m_jobs lists only jobs still alive.
        m_jobs.removeIf([](const std::weak_ptr<ScanJob> &j) { return j.expired(); });
        m_jobs.append(job);
    }
    // A null task, as for the report sender or a batch, means the job belongs to no single task.
    if (task)
        task->attachJob(job);
    // The lambda holds the job by value, which keeps it alive until run returns.
    m_pool.start([job] { job->run(); });
}

void ScanTaskList::startHash(const ScanTaskPtr &task, const HashChoice &choice)
{
    if (task->state() == ScanState::GettingHash)
        startJob(std::make_shared<HashJob>(m_context, task, choice), task);
}

bool ScanTaskList::sendRequest(const ScanTaskPtr &task)
{
    const ScanTaskData d = task->data();
    if ((d.state != ScanState::Report && d.state != ScanState::ReportAfterScan) || d.md5.isEmpty())
        return false;
    return sendMultiRequest({task});
}

bool ScanTaskList::sendMultiRequest(const QList<ScanTaskPtr> &batch)
{
    // An empty batch or more than four tasks is refused without recording a post.
    if (batch.isEmpty() || batch.size() > 4)
        return false;
    m_quota.record(m_context->now());
    emit m_events->progress(0);
    auto job = std::make_shared<ApiReportJob>(m_context, batch);
    startJob(job, nullptr);
    for (const ScanTaskPtr &task : batch)
        task->attachJob(job);
    return true;
}

void ScanTaskList::startSiteReport(const ScanTaskPtr &task)
{
    if (task->state() == ScanState::ReportAsSite)
        startJob(std::make_shared<SiteReportJob>(m_context, task), task);
}

void ScanTaskList::sendFile(const ScanTaskPtr &task)
{
    const ScanState state = task->state();
    if (state == ScanState::RescanRequest) {
        const QDateTime now = m_context->now();
        // A rescan restarts its clock here. The previous scan date is kept only when an analysis
        // link exists.
        task->update([&](ScanTaskData &d) {
            d.rescanPollRunning = false;
            d.rescanStart = now;
            if (!d.lastAnalysisUrl.isEmpty())
                d.oldAnalysisDate = parseDateTimeText(d.scanDate, now);
        });
    } else if (state != ScanState::WebRequest) {
        return;
    }
    startJob(std::make_shared<SiteLoadJob>(m_context, task), task);
}

void ScanTaskList::checkRescan(const ScanTaskPtr &task)
{
    const QDateTime now = m_context->now();
    bool startPoll = false;
    task->update([&](ScanTaskData &d) {
        if (d.state != ScanState::ReportAfterRescan)
            return;
        // If the limit were 600 s, a rescan started 601 s ago goes to Error. Before that, a poll
        // starts only when none is running.
        if (d.rescanStart.secsTo(now) >= m_context->timings.rescanLimitSecs) {
            d.state = ScanState::Error;
        } else if (!d.rescanPollRunning) {
            d.rescanPollRunning = true;
            startPoll = true;
        }
    });
    if (startPoll)
        startJob(std::make_shared<RescanPollJob>(m_context, task), task);
}

void ScanTaskList::startV3Job(const ScanTaskPtr &task)
{
    switch (task->state()) {
    case ScanState::ReportAsSite:
    case ScanState::Report:
        startJob(std::make_shared<V3ReportJob>(m_context, task), task);
        break;
    case ScanState::WebRequest:
        startJob(std::make_shared<V3UploadJob>(m_context, task), task);
        break;
    case ScanState::RescanRequest:
        startJob(std::make_shared<V3RescanJob>(m_context, task), task);
        break;
    default:
        break;
    }
}

void ScanTaskList::noticeOnce(ScanNotice notice)
{
    // exchange returns the old flag, so only the first caller for each notice emits it, even
    // across threads.
    if (!m_noticed[size_t(notice)].exchange(true))
        emit m_events->notice(noticeText(notice));
}

void ScanTaskList::stop(const ScanTaskPtr &task)
{
    const ScanState before = task->stop();
    // task->stop returns the state before the stop, and idle is emitted only when that was an
    // upload state.
    if (before == ScanState::WebRequest || before == ScanState::WebAnswer ||
        before == ScanState::WebComplete)
        emit m_events->idle();
}

void ScanTaskList::rescan(const ScanTaskPtr &task)
{
    task->modify([](ScanTaskData &d) { d.state = ScanState::RescanNeed; });
    emit m_events->refresh(0);
}

void ScanTaskList::shutdown()
{
    QList<std::weak_ptr<ScanJob>> jobs;
    {
        QMutexLocker lock(&m_lock);
        m_closing = true;
        // The job list is copied under the lock and the jobs are killed outside it. m_closing
        // stops startJob from adding more.
        jobs = m_jobs;
    }
    for (const auto &weak : jobs)
        if (const auto job = weak.lock())
            job->ScanJob::kill();
    // Blocks until the pool has no queued or running jobs.
    m_pool.waitForDone();
}

} // namespace bc::vscan
