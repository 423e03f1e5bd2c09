/*
 * Polls the site report of a task waiting for a reanalysis. It applies the report once its
 * analysis date differs from the one recorded before the rescan. run always clears
 * rescanPollRunning afterwards, so a later pass may poll again.
 */
#include "core/vscan/rescan_poll_job.h"

#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"

namespace bc::vscan {

void RescanPollJob::run()
{
    poll();
    // Whatever happened, the next pass may poll again.
    m_task->modify([](ScanTaskData &d) { d.rescanPollRunning = false; });
}

void RescanPollJob::poll()
{
    const ServiceConfig &config = context().config;
    const HttpResponse response = context().exchange(
        siteGet(config, config.siteReportUrl(m_task->data().sha256)), abortSignal());
    if (aborted() || !response.completed || response.status != 200)
        return;
    const std::optional<SiteReport> report = parseSiteReport(response.body);
    if (!report || !report->fileExists)
        return;
    const QDateTime analysed = parseDateTimeText(report->lastAnalysisDate, context().now());
    bool positive = false;
    const bool applied = m_task->update([&](ScanTaskData &d) {
        // An equal date means the site has not analysed the file again yet, so the task keeps
        // waiting.
        if (d.state != ScanState::ReportAfterRescan || analysed == d.oldAnalysisDate)
            return;
        d.uploadUrl = report->uploadUrl;
        d.remoteAddr = report->remoteAddr;
        applyKnownFile(d, *report, config);
        positive = d.state == ScanState::ReportAsSitePositive;
    });
    // Nothing is announced when the update did not apply or left the task still waiting.
    if (!applied || m_task->state() == ScanState::ReportAfterRescan)
        return;
    // A site-positive result also asks the API for a follow-up report before the results are
    // announced.
    if (positive)
        requestApiFollowUp(m_task, context(), "_MyV_i_rusInfo_boundary_", abortSignal());
    emit events()->results(m_task);
    emit events()->showTask(m_task);
}

} // namespace bc::vscan
