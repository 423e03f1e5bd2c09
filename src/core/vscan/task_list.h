#pragma once

#include "core/vscan/file_hashes.h"
#include "core/vscan/post_quota.h"
#include "core/vscan/scan_job.h"
#include "core/vscan/scan_notice.h"

#include <QObject>
#include <QThreadPool>

#include <array>
#include <atomic>

namespace bc::vscan {

class ScanEvents;

// Tasks per state, as one scheduler pass sees them.
using StateCounts = std::array<int, kScanStateCount>;

// The files of one scan window and the jobs working on them. Tasks are added and cleared
// on the window thread; the scheduler walks them from its own thread; jobs run on the
// list's threads and write only their own task.
class ScanTaskList : public QObject
{
    Q_OBJECT
public:
    ScanTaskList(const ServiceConfig &config, const ScanTimings &timings,
                 std::shared_ptr<const ScanClock> clock, QObject *parent = nullptr);
    // Aborts every running job and waits for them.
    ~ScanTaskList() override;

    ScanEvents *events() const { return m_events; }
    const ScanContext &context() const { return *m_context; }

    // A file becomes one task; a folder adds its files, then each subfolder's,
    // depth-first. Links are not followed: an extracted folder's links may point at
    // files the user never chose. Anything else adds nothing.
    void addPath(const QString &path);
    void addTask(const ScanTaskPtr &task);
    // Empties the list; jobs still running finish on their own.
    void clear();
    QList<ScanTaskPtr> tasks() const;
    qsizetype size() const;

    StateCounts countStates() const;
    // The first task in list order in `state`, or null.
    ScanTaskPtr firstFor(ScanState state) const;
    QList<ScanTaskPtr> allFor(ScanState state) const;

    bool quotaNotExceeded();
    int postsRecorded() const { return m_quota.recorded(); }

    // The workers. Each checks the state its job starts from and does nothing otherwise.
    void startHash(const ScanTaskPtr &task, const HashChoice &choice);
    // Records one post against the quota. A task must be in Report or ReportAfterScan
    // and have its MD5.
    bool sendRequest(const ScanTaskPtr &task);
    // A batch of up to four, one post for all, without the state test.
    bool sendMultiRequest(const QList<ScanTaskPtr> &batch);
    void startSiteReport(const ScanTaskPtr &task);
    // Upload (WebRequest) or reanalysis request (RescanRequest).
    void sendFile(const ScanTaskPtr &task);
    // Gives up a rescan after the limit, else polls unless a poll is running.
    void checkRescan(const ScanTaskPtr &task);

    // API v3: the job for the task's state (ReportAsSite or Report: the file's report;
    // WebRequest: the upload; RescanRequest: the reanalysis).
    void startV3Job(const ScanTaskPtr &task);
    // Tells the window a cause once for the life of the list.
    void noticeOnce(ScanNotice notice);
    // The service refused the key: nothing more is sent with it.
    bool keyRefused() const { return m_noticed[size_t(ScanNotice::KeyRefused)].load(); }

    // The user's Stop and Rescan.
    void stop(const ScanTaskPtr &task);
    void rescan(const ScanTaskPtr &task);

    // Aborts every running job, waits for them, and starts no more.
    void shutdown();

private:
    void startJob(const std::shared_ptr<ScanJob> &job, const ScanTaskPtr &task);

    ScanEvents *m_events;
    ScanContextPtr m_context;
    PostQuota m_quota;
    mutable QMutex m_lock;
    QList<ScanTaskPtr> m_tasks;
    QList<std::weak_ptr<ScanJob>> m_jobs;
    bool m_closing = false;
    std::array<std::atomic<bool>, kScanNoticeCount> m_noticed{};
    QThreadPool m_pool;
};

} // namespace bc::vscan
