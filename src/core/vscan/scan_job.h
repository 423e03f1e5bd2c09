#pragma once

#include "core/vscan/abort_signal.h"
#include "core/vscan/http_client.h"
#include "core/vscan/scan_clock.h"
#include "core/vscan/scan_notice.h"
#include "core/vscan/scan_task.h"
#include "core/vscan/service_config.h"

#include <atomic>
#include <functional>
#include <memory>

namespace bc::vscan {

class ScanEvents;

// What every job needs besides its task: where to send, when it is, whom to tell.
struct ScanContext
{
    ServiceConfig config;
    ScanTimings timings;
    std::shared_ptr<const ScanClock> clock;
    ScanEvents *events = nullptr; // outlives every job (the list waits for them)
    // Starts the report sender for a task whose API report is complete.
    std::function<void(const ScanTaskPtr &)> reportComplete;
    // Starts a job on the list's threads (jobs that start others use it).
    std::function<void(std::shared_ptr<class ScanJob>)> start;
    // API v3: every request takes a place in the post quota first, waiting for one;
    // false when the job was stopped meanwhile.
    std::function<bool(AbortSignal *)> takeQuota;
    // The service said its quota is spent: no request for a whole quota window.
    std::function<void()> backOff;
    // Tells the window why the scan cannot go on, once per cause.
    std::function<void(ScanNotice)> notice;

    QDateTime now() const { return clock->now(); }
    // One exchange of a job with the service or the report server: the configured
    // authorities are trusted and a stalled peer ends the exchange.
    HttpResponse exchange(HttpRequest request, AbortSignal *abort) const
    {
        request.caFile = config.caFile;
        if (request.idleTimeoutMs == 0)
            request.idleTimeoutMs = timings.idleTimeoutMs;
        return httpExchange(request, abort);
    }
};
using ScanContextPtr = std::shared_ptr<const ScanContext>;

// One piece of work for one task (or a batch), run once on a pool thread.
class ScanJob : public std::enable_shared_from_this<ScanJob>
{
public:
    explicit ScanJob(ScanContextPtr context) : m_context(std::move(context)) {}
    virtual ~ScanJob() = default;
    ScanJob(const ScanJob &) = delete;
    ScanJob &operator=(const ScanJob &) = delete;

    virtual void run() = 0;
    // The user's Stop, from any thread: the transfer is abandoned and the job ends
    // without writing its task again.
    virtual void kill() { m_abort.abort(); }
    bool aborted() const { return m_abort.isAborted(); }
    AbortSignal *abortSignal() { return &m_abort; }

protected:
    const ScanContext &context() const { return *m_context; }
    ScanEvents *events() const { return m_context->events; }

private:
    ScanContextPtr m_context;
    AbortSignal m_abort;
};

} // namespace bc::vscan
