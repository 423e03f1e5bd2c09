/*
 * Holds the pieces shared by the site jobs: parsing the site's JSON answer about a file, the
 * headers every site request carries, and taking a known file's figures into a task. It also holds
 * the API follow-up that replaces the site's single summary with per-engine results.
 * applyKnownFile runs inside a task update and can leave the task in ReportAsSitePositive.
 * requestApiFollowUp writes only while the task is still in that state.
 */
#include "core/vscan/site_report.h"

#include "core/vscan/api_report.h"
#include "core/vscan/api_report_job.h"
#include "core/vscan/json_fields.h"
#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bc::vscan {

namespace {
const QByteArray kSiteUserAgent =
    "user-agent:Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/40.0.2214.93 Safari/537.36";
}

QString suspicionText()
{
    return QStringLiteral(" подозрение на вирус");
}

std::optional<SiteReport> parseSiteReport(const QByteArray &text)
{
    const std::optional<QJsonDocument> doc = parseJson(text);
    if (!doc || !doc->isObject())
        return std::nullopt;
    const QJsonObject o = doc->object();
    SiteReport r;
    r.uploadUrl = jsonText(o, QStringLiteral("upload_url"));
    r.remoteAddr = jsonText(o, QStringLiteral("remote_addr"));
    r.fileExists = jsonBool(o.value(u"file_exists"));
    const QJsonArray ratio = o.value(u"detection_ratio").toArray();
    // detection_ratio is read as [positives, total]. A missing or non-numeric element falls back
    // to 0.
    r.positives = jsonInt(ratio.at(0), 0);
    r.total = jsonInt(ratio.at(1), 0);
    // A numeric first element is printed back as a number. A string is kept as written, and any
    // other type gives an empty text.
    r.positivesText =
        ratio.at(0).isDouble() ? QString::number(r.positives) : ratio.at(0).toString();
    r.reanalysePath = jsonText(o, QStringLiteral("reanalyse_url"));
    r.lastAnalysisPath = jsonText(o, QStringLiteral("last_analysis_url"));
    r.lastAnalysisDate = jsonText(o, QStringLiteral("last_analysis_date"));
    return r;
}

QList<QByteArray> siteHeaders(const ServiceConfig &config)
{
    return {"referer:" + config.siteRoot.toUtf8(), kSiteUserAgent};
}

HttpRequest siteGet(const ServiceConfig &config, const QString &url)
{
    HttpRequest request;
    request.url = url;
    request.headers = siteHeaders(config);
    return request;
}

void applyKnownFile(ScanTaskData &d, const SiteReport &r, const ServiceConfig &config)
{
    // The list sizes use clamped figures. With positives 5 and total 3, total becomes 5, so the
    // lists hold 5 and 0 entries. d.positives and d.total keep the raw values.
    const int positives = std::clamp(r.positives, 0, kMaxEngines);
    const int total = std::clamp(r.total, positives, kMaxEngines);
    d.positives = r.positives;
    d.total = r.total;
    d.reanalyseUrl = config.siteAddress(r.reanalysePath);
    d.lastAnalysisUrl = config.siteAddress(r.lastAnalysisPath);
    d.scanDate = r.lastAnalysisDate;
    d.scansPositive = QList<EngineResult>(positives);
    d.scansNegative = QList<EngineResult>(total - positives);
    // With nothing detected, the lists hold only blank negatives and no summary entry.
    if (positives <= 0) {
        d.state = ScanState::ReportAsSiteNegative;
        return;
    }
    EngineResult summary;
    summary.name = r.positivesText;
    summary.detected = true;
    summary.result = suspicionText();
    d.scansPositive = {summary};
    d.state = ScanState::ReportAsSitePositive;
}

bool requestApiFollowUp(const ScanTaskPtr &task, const ScanContext &context,
                        const QByteArray &boundarySuffix, AbortSignal *abort)
{
    HttpRequest request = apiReportRequest(context, {task->data().md5}, boundarySuffix);
    // The site's own user agent replaces the API client's.
    request.headers.removeIf([](const QByteArray &h) { return h.startsWith("User-Agent:"); });
    request.headers += siteHeaders(context.config);
    const HttpResponse response = context.exchange(request, abort);
    if (!response.completed || response.status != 200)
        return false;
    const std::optional<QList<ReportAnswer>> answers =
        parseReportAnswers(response.body, context.now().date());
    // Only the first answer counts, and only once its message carries the finished marker;
    // otherwise the task is left untouched and the result is false.
    if (!answers || answers->isEmpty() || !answers->first().verboseMsg.contains(kFinishedMarker))
        return false;
    const ReportAnswer &a = answers->first();
    bool applied = false;
    task->update([&](ScanTaskData &d) {
        if (d.state != ScanState::ReportAsSitePositive)
            return;
        applied = true;
        // A report without its figures is sized by its engines: sized by nothing, the
        // detections the site saw would vanish from the lists.
        const auto detecting = std::count_if(a.scans.cbegin(), a.scans.cend(),
                                             [](const EngineResult &r) { return r.detected; });
        // Negative figures mean the report gave none, and the engines stand in: 3 of 50 scans
        // detecting gives positives 3 and total 50.
        const int positives =
            std::clamp(a.positives >= 0 ? a.positives : int(detecting), 0, kMaxEngines);
        const int total =
            std::clamp(a.total >= 0 ? a.total : int(a.scans.size()), positives, kMaxEngines);
        d.scanId = a.scanId;
        d.permalink = a.permalink;
        d.scansPositive = QList<EngineResult>(positives);
        d.scansNegative = QList<EngineResult>(total - positives);
        qsizetype nextPositive = 0, nextNegative = 0;
        // Engines fill the pre-sized lists in order. Engines beyond the figures are dropped, and
        // unfilled slots stay blank.
        for (const EngineResult &r : a.scans) {
            if (r.detected && nextPositive < d.scansPositive.size())
                d.scansPositive[nextPositive++] = r;
            else if (!r.detected && nextNegative < d.scansNegative.size())
                d.scansNegative[nextNegative++] = r;
        }
    });
    if (applied) {
        emit context.events->results(task);
        emit context.events->showTask(task);
    }
    return applied;
}

void SiteJob::kill()
{
    ScanJob::kill();
    emit events()->progress(100);
    emit events()->idle();
}

} // namespace bc::vscan
