#pragma once

#include "core/vscan/http_client.h"
#include "core/vscan/scan_job.h"

#include <optional>

namespace bc::vscan {

// The site's answer about a file, by its SHA-256.
struct SiteReport
{
    QString uploadUrl;
    QString remoteAddr;
    bool fileExists = false;
    int positives = 0;
    int total = 0;
    QString positivesText; // the first figure of detection_ratio as the site wrote it
    QString reanalysePath;
    QString lastAnalysisPath;
    QString lastAnalysisDate;
};

// nullopt when the answer is not a JSON object.
std::optional<SiteReport> parseSiteReport(const QByteArray &text);

// The detection text of a site-only verdict (the site names no engine).
QString suspicionText();

// Headers every site request carries.
QList<QByteArray> siteHeaders(const ServiceConfig &config);
HttpRequest siteGet(const ServiceConfig &config, const QString &url);

// Takes a known file's figures into the task: links, date, and the two engine lists
// sized by the detection ratio (one summary entry when something detects it). The state
// becomes ReportAsSiteNegative or ReportAsSitePositive.
void applyKnownFile(ScanTaskData &d, const SiteReport &report, const ServiceConfig &config);

// The full per-engine report through the API for a task the site saw detections for.
// True when the report was finished and taken into the task.
bool requestApiFollowUp(const ScanTaskPtr &task, const ScanContext &context,
                        const QByteArray &boundarySuffix, AbortSignal *abort);

// A website job: its Kill also tells the window the file is no longer being sent.
class SiteJob : public ScanJob
{
public:
    SiteJob(ScanContextPtr context, ScanTaskPtr task)
        : ScanJob(std::move(context)), m_task(std::move(task))
    {}
    void kill() override;

protected:
    ScanTaskPtr m_task;
};

} // namespace bc::vscan
