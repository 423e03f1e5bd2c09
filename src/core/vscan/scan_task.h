#pragma once

#include "core/vscan/scan_state.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace bc::vscan {

// One anti-virus engine's line of a report.
struct EngineResult
{
    QString name;
    bool detected = false;
    QString version;
    QString result; // detection name; empty when nothing was found
    QString update; // engine database date as short-date text

    friend bool operator==(const EngineResult &, const EngineResult &) = default;
};

// Everything the service told about a file, and where its scan stands.
struct ScanTaskData
{
    ScanState state = ScanState::None;
    QString md5;
    QString sha1;
    QString sha256;
    QString crc32;
    QString scanId;
    QString scanDate;
    qint64 totalProgress = 0;
    qint64 currentProgress = 0;
    QString permalink;
    int responseCode = 0;
    QString lastAnalysisUrl;
    QString uploadUrl;
    QString reanalyseUrl;
    QString remoteAddr;
    int positives = 0;
    int total = 0;
    QList<EngineResult> scansPositive;
    QList<EngineResult> scansNegative;
    QDateTime oldAnalysisDate;
    QDateTime rescanStart;
    bool rescanPollRunning = false;
};

class ScanJob;

// One file of a scan. Shared by the list, the jobs working on it and queued signals, so
// it lives as long as any of them refers to it. Every field is read and written under
// the task's lock; a stopped task takes no further writes from its jobs.
class ScanTask
{
public:
    ScanTask(QString fileName, ScanState initial);

    const QString &fileName() const { return m_fileName; }

    ScanTaskData data() const;
    ScanState state() const;
    void setState(ScanState state);
    // Moves from `from` to `to` only when the task is still in `from`.
    bool transition(ScanState from, ScanState to);
    // Runs `edit` on the fields unless the task was stopped; false when it was.
    bool update(const std::function<void(ScanTaskData &)> &edit);
    // Runs `edit` whatever the state (the user's own actions and the scheduler).
    void modify(const std::function<void(ScanTaskData &)> &edit);

    // The job working on this task now, for Stop.
    void attachJob(const std::shared_ptr<ScanJob> &job);
    std::shared_ptr<ScanJob> currentJob() const;

    // The user's Stop: a stoppable task becomes UserStop and its job's transfer is
    // aborted; other states are left alone. Returns the state the task had.
    ScanState stop();

private:
    const QString m_fileName;
    mutable QMutex m_lock;
    ScanTaskData m_data;
    std::weak_ptr<ScanJob> m_job;
};

using ScanTaskPtr = std::shared_ptr<ScanTask>;

} // namespace bc::vscan

Q_DECLARE_METATYPE(bc::vscan::ScanTaskPtr)
