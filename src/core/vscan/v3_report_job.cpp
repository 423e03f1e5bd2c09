/*
 * Runs one GET of a file's report by its SHA-256 and moves the task out of the state it was asked
 * in, as the outcome says. The constructor records that state, and every move expects it as the
 * source, so a task the user moved meanwhile is left alone. A completed verdict is applied and
 * announced through the events, then passed to the reportComplete callback when one is set.
 */
#include "core/vscan/v3_report_job.h"

#include "core/vscan/scan_events.h"

namespace bc::vscan {

V3ReportJob::V3ReportJob(ScanContextPtr context, ScanTaskPtr task)
    : V3Job(std::move(context), std::move(task)), m_askedIn(m_task->state())
{}

void V3ReportJob::run()
{
    const QString sha256 = m_task->data().sha256;
    if (sha256.isEmpty()) {
        moveOn(m_askedIn, ScanState::Error);
        return;
    }
    // A spent quota or a server error returns a ReportAsSite task to HaveHash and a task asked in
    // any other state to ReportAfterScan.
    const ScanState later =
        m_askedIn == ScanState::ReportAsSite ? ScanState::HaveHash : ScanState::ReportAfterScan;
    const ServiceConfig &config = context().config;
    HttpRequest request =
        v3Request(config, "GET", config.apiV3Url(QStringLiteral("/files/") + sha256));
    request.timeoutMs = context().timings.apiTimeoutMs;
    HttpResponse response;
    switch (exchange(request, &response)) {
    case V3Outcome::Aborted:
        return;
    case V3Outcome::Ok:
        break;
    case V3Outcome::NotFound:
        m_task->update([&](ScanTaskData &d) {
            // Progress is cleared only while the task is still in the state asked in, in the same
            // update that checks it.
            if (d.state == m_askedIn)
                d.totalProgress = 0;
        });
        moveOn(m_askedIn, ScanState::ScanNeed);
        return;
    case V3Outcome::Quota:
    case V3Outcome::Later:
        moveOn(m_askedIn, later);
        return;
    default:
        moveOn(m_askedIn, ScanState::Error);
        return;
    }
    const std::optional<V3Verdict> verdict = parseV3File(response.body, context().now().date());
    if (!verdict) {
        moveOn(m_askedIn, ScanState::Error);
        return;
    }
    // Known, but its first analysis is still running: ask again later.
    if (!verdict->analysed) {
        moveOn(m_askedIn, ScanState::ReportAfterScan);
        return;
    }
    const QDateTime now = context().now();
    bool applied = false;
    m_task->update([&](ScanTaskData &d) {
        // A task moved away during the exchange keeps its own data, and no events are sent.
        if (d.state != m_askedIn)
            return;
        applyV3Verdict(d, *verdict, config, now);
        d.state = ScanState::ReportComplete;
        applied = true;
    });
    if (!applied)
        return;
    emit events()->refresh(2);
    emit events()->results(m_task);
    emit events()->showTask(m_task);
    if (context().reportComplete)
        context().reportComplete(m_task);
}

} // namespace bc::vscan
