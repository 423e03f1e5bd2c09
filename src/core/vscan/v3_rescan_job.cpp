/*
 * Asks the service for a fresh analysis of a known file and follows it to a verdict. Every move
 * expects the task in RescanRequest first and in ReportAfterRescan while polling. An unknown file
 * goes to ScanNeed, a spent quota or server error back to RescanNeed, anything else to Error.
 */
#include "core/vscan/v3_rescan_job.h"

#include "core/vscan/scan_events.h"

namespace bc::vscan {

void V3RescanJob::run()
{
    const QString sha256 = m_task->data().sha256;
    if (sha256.isEmpty()) {
        moveOn(ScanState::RescanRequest, ScanState::Error);
        return;
    }
    const ServiceConfig &config = context().config;
    HttpRequest request =
        v3Request(config, "POST", config.apiV3Url(QStringLiteral("/files/%1/analyse").arg(sha256)));
    request.timeoutMs = context().timings.apiTimeoutMs;
    HttpResponse response;
    switch (exchange(request, &response)) {
    case V3Outcome::Aborted:
        return;
    case V3Outcome::Ok:
        break;
    case V3Outcome::NotFound:
        moveOn(ScanState::RescanRequest, ScanState::ScanNeed);
        return;
    case V3Outcome::Quota:
    case V3Outcome::Later:
        moveOn(ScanState::RescanRequest, ScanState::RescanNeed);
        return;
    default:
        moveOn(ScanState::RescanRequest, ScanState::Error);
        return;
    }
    const QString id = parseV3AnalysisId(response.body);
    if (id.isEmpty()) {
        moveOn(ScanState::RescanRequest, ScanState::Error);
        return;
    }
    // A failed move means the user changed the task meanwhile, so polling never starts.
    if (!moveOn(ScanState::RescanRequest, ScanState::ReportAfterRescan))
        return;

    V3Analysis analysis;
    switch (pollAnalysis(id, ScanState::ReportAfterRescan, &analysis)) {
    case PollEnd::Stopped:
        return;
    case PollEnd::Failed:
        moveOn(ScanState::ReportAfterRescan, ScanState::Error);
        return;
    case PollEnd::Completed:
        break;
    }
    const QDateTime now = context().now();
    bool applied = false;
    m_task->update([&](ScanTaskData &d) {
        // The verdict is applied only if polling ended with the task still in ReportAfterRescan.
        if (d.state != ScanState::ReportAfterRescan)
            return;
        applyV3Verdict(d, analysis.verdict, config, now);
        d.state = ScanState::ReportComplete;
        applied = true;
    });
    if (!applied)
        return;
    emit events()->refresh(2);
    emit events()->results(m_task);
    emit events()->showTask(m_task);
}

} // namespace bc::vscan
