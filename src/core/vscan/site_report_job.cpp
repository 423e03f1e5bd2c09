/*
 * Asks the site by SHA-256 whether it knows the file. An unknown file moves from ReportAsSite to
 * ScanNeed and keeps the upload address the answer gave. A known file takes the site's figures.
 * When those show detections, the API follow-up is tried, and if it fails without an abort the
 * task falls back to ReportAfterScan. Each write requires the task to still be in the state this
 * job expects.
 */
#include "core/vscan/site_report_job.h"

#include "core/vscan/scan_events.h"

namespace bc::vscan {

void SiteReportJob::run()
{
    const ServiceConfig &config = context().config;
    const HttpResponse response = context().exchange(
        siteGet(config, config.siteReportUrl(m_task->data().sha256)), abortSignal());
    if (aborted())
        return;
    const auto fail = [this] {
        m_task->update([](ScanTaskData &d) {
            if (d.state == ScanState::ReportAsSite)
                d.state = ScanState::Error;
        });
        emit events()->refresh(0);
    };
    // An incomplete exchange also raises the network notice before the task goes to Error.
    if (!response.completed)
        emit events()->netProblem();
    if (!response.completed || response.status != 200)
        return fail();
    const std::optional<SiteReport> report = parseSiteReport(response.body);
    if (!report)
        return fail();

    bool positive = false;
    bool changed = false;
    m_task->update([&](ScanTaskData &d) {
        if (d.state != ScanState::ReportAsSite)
            return;
        changed = true;
        d.uploadUrl = report->uploadUrl;
        d.remoteAddr = report->remoteAddr;
        if (!report->fileExists) {
            d.state = ScanState::ScanNeed;
            return;
        }
        applyKnownFile(d, *report, config);
        positive = d.state == ScanState::ReportAsSitePositive;
    });
    if (!changed)
        return;
    if (positive &&
        !requestApiFollowUp(m_task, context(), "_MyVi_r_usInfo_boundary_", abortSignal()) &&
        !aborted()) {
        m_task->update([](ScanTaskData &d) {
            if (d.state == ScanState::ReportAsSitePositive)
                d.state = ScanState::ReportAfterScan;
        });
    }
    if (report->fileExists) {
        emit events()->results(m_task);
        emit events()->showTask(m_task);
    }
    emit events()->refresh(0);
}

} // namespace bc::vscan
