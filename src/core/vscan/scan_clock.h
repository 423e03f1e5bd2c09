#pragma once

#include <QDateTime>

#include <atomic>

namespace bc::vscan {

// Where the scan's time comes from: the post quota, the rescan limit and the dates the
// jobs write. Tests pass a clock they move by hand.
class ScanClock
{
public:
    virtual ~ScanClock() = default;
    virtual QDateTime now() const = 0; // local time
};

class SystemClock : public ScanClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until moved.
class ManualClock : public ScanClock
{
public:
    explicit ManualClock(const QDateTime &start) : m_msecs(start.toMSecsSinceEpoch()) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_msecs.load()); }
    void advance(qint64 ms) { m_msecs += ms; }

private:
    std::atomic<qint64> m_msecs;
};

// The pauses and limits of the scan. Tests shorten the pauses; the defaults are the
// program's.
struct ScanTimings
{
    int passIntervalMs = 2000;    // sleep after each scheduler pass
    int rescanPollEvery = 5;      // passes between rescan polls
    qint64 quotaWindowMs = 60001; // an API post older than this no longer counts
    int postQuota = 4;            // API posts allowed within the window
    qint64 rescanLimitSecs = 600; // a rescan that sees nothing new gives up
    int pollPauseMs = 2000;       // between analysis polls after an upload
    int apiTimeoutMs = 10000;     // API report requests
    int idleTimeoutMs = 90000;    // an exchange in which no byte moves this long fails
    int pollRetries = 5;          // failed analysis polls before the upload fails
    int maxAnalysisPolls = 300;   // an analysis still running after these many polls fails
};

} // namespace bc::vscan
