/*
 * Runs a site upload or a reanalysis request for one task on a pool thread. run picks the path by
 * state. RescanRequest sends the stored reanalysis link. WebRequest streams the file as a
 * multipart form, follows the redirect to an analysis address and polls that address until it
 * completes. Every task write goes through update lambdas that check the state first, so a Stop
 * made meanwhile is not overwritten. Progress only rises: 10 once the file opens, up to 40 while
 * sending, then 40 plus the engine count, up to 100.
 */
#include "core/vscan/site_load_job.h"

#include "core/vscan/analysis_html.h"
#include "core/vscan/api_report.h"
#include "core/vscan/json_fields.h"
#include "core/vscan/multipart.h"
#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

namespace bc::vscan {

QString uploadTimeText(const QDateTime &modified)
{
    return modified.toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")) + u'Z';
}

void SiteLoadJob::run()
{
    switch (m_task->state()) {
    case ScanState::RescanRequest:
        requestReanalyse();
        break;
    case ScanState::WebRequest:
        upload();
        break;
    // Any other state, such as one left by a Stop before the pool ran the job, leaves the task
    // untouched.
    default:
        break;
    }
}

void SiteLoadJob::fail()
{
    // Only the states this job works in: a Rescan the user asked for meanwhile stays.
    m_task->update([](ScanTaskData &d) {
        if (d.state == ScanState::WebRequest || d.state == ScanState::WebAnswer ||
            d.state == ScanState::RescanRequest)
            d.state = ScanState::Error;
    });
    emit events()->refresh(0);
    emit events()->idle();
}

void SiteLoadJob::raiseProgress(qint64 value)
{
    // A value below the current progress is ignored, so the bar never moves back.
    m_task->update(
        [&](ScanTaskData &d) { d.currentProgress = std::max(d.currentProgress, value); });
}

void SiteLoadJob::requestReanalyse()
{
    const QString url = m_task->data().reanalyseUrl;
    // With no reanalysis link there is nothing to request, and the task ends in Error.
    if (url.isEmpty())
        return fail();
    HttpRequest request = siteGet(context().config, url);
    request.cookies = m_cookies;
    const HttpResponse response = context().exchange(request, abortSignal());
    // After an abort the job leaves the task as it is, neither Error nor the next state.
    if (aborted())
        return;
    if (!response.completed || response.status != 200)
        return fail();
    // Only a task still in RescanRequest moves on; a Stop during the request wins.
    m_task->update([](ScanTaskData &d) {
        if (d.state == ScanState::RescanRequest)
            d.state = ScanState::ReportAfterRescan;
    });
    emit events()->refresh(0);
}

void SiteLoadJob::upload()
{
    m_task->update([](ScanTaskData &d) { d.totalProgress = 100; });
    emit events()->fileStarted(m_task);
    const ScanTaskData d = m_task->data();
    const QFileInfo info(m_task->fileName());
    UploadForm form;
    form.fileName = info.fileName().toUtf8();
    form.remoteAddr = d.remoteAddr.toUtf8();
    form.sha256 = d.sha256.toUtf8();
    form.lastModified = uploadTimeText(info.lastModified()).toUtf8();
    const QByteArray boundary = randomBoundary("_xXx_send_boundary_xXx");
    // A file that is gone, unreadable or grown past the limit is not sent, and the task
    // must not wait in WebRequest for ever.
    UploadBody body;
    if (!body.open(m_task->fileName(), uploadFrame(form, boundary), kScanSizeLimit))
        return fail();
    // WebAnswer is entered before sending because pollAnalysis loops only while the task is in
    // that state. A task stopped meanwhile stays stopped.
    m_task->update([](ScanTaskData &d) {
        d.currentProgress = 10;
        if (d.state == ScanState::WebRequest)
            d.state = ScanState::WebAnswer;
    });
    emit events()->progress(10);
    const QString address = sendFile(body, boundary);
    if (aborted())
        return;
    if (address.isEmpty())
        return fail();
    raiseProgress(40);
    emit events()->transfer(m_task);
    pollAnalysis(address);
}

QString SiteLoadJob::sendFile(UploadBody &body, const QByteArray &boundary)
{
    const QString uploadUrl = m_task->data().uploadUrl;
    // In strict mode a malformed address parses as invalid rather than being repaired, and
    // isSiteAddress judges the address as given.
    const QUrl upload(uploadUrl, QUrl::StrictMode);
    // The file goes to the service and nowhere else, whatever an answer names.
    if (!context().config.isSiteAddress(upload))
        return {};
    HttpRequest request;
    request.url = uploadUrl;
    request.method = "POST";
    request.headers = siteHeaders(context().config);
    request.headers.append("Content-Type: " + uploadContentType(boundary));
    request.cookies = m_cookies;
    request.bodySource = &body;
    // The request size is estimated from the headers, the cookie bytes and the framed body, so
    // sent/docSize is the share sent so far.
    const qint64 docSize = requestHeaderSize(request) + m_cookies.size() + body.size();
    request.onUpload = [&](qint64 sent) {
        if (docSize <= 0)
            return;
        // Maps the share sent onto 10..40. With docSize 2000 and 1000 bytes sent, 10 + 30 × 0.5 =
        // 25. The min caps the value when more bytes go out than estimated.
        const qint64 p =
            std::min<qint64>(40, std::llround(10 + 30.0 * double(sent) / double(docSize)));
        raiseProgress(p);
        emit events()->transfer(m_task);
        emit events()->progress(int(m_task->data().currentProgress));
    };
    const HttpResponse response = context().exchange(request, abortSignal());
    // Only a 302 counts as accepted; its Location header leads to the analysis.
    if (!response.completed || response.status != 302)
        return {};
    // The redirect's cookies replace the old ones and go with every poll.
    m_cookies = response.setCookies;
    // A relative Location is resolved against the upload address, and the result must again be a
    // site address.
    const QUrl next = upload.resolved(QUrl(QString::fromUtf8(response.header("location"))));
    return context().config.isSiteAddress(next) ? next.toString(QUrl::FullyEncoded) : QString();
}

void SiteLoadJob::pollAnalysis(const QString &address)
{
    const ScanTimings &timings = context().timings;
    // failures is never reset on success, so pollRetries bounds the failed polls over the whole
    // loop, not only a run of failures in a row.
    int failures = 0;
    int polls = 0;
    QList<EngineResult> engines;
    for (;;) {
        if (aborted() || m_task->state() != ScanState::WebAnswer)
            return;
        // An analysis that never completes must not keep the task working forever.
        if (++polls > timings.maxAnalysisPolls)
            return fail();
        HttpRequest request = siteGet(context().config, address);
        request.cookies = m_cookies;
        const HttpResponse response = context().exchange(request, abortSignal());
        if (aborted())
            return;
        if (!response.completed || response.status != 200) {
            if (++failures > timings.pollRetries)
                return fail();
            continue;
        }
        const std::optional<QJsonDocument> doc = parseJson(response.body);
        const QJsonObject answer = doc && doc->isObject() ? doc->object() : QJsonObject();
        const QString status = jsonText(answer, QStringLiteral("status"));
        // An answer without a status field is taken as the HTML analysis page.
        if (status.isEmpty())
            return readAnalysisPage(response.body);

        // engines persists across polls. Lists and progress change only when a poll reports more
        // engines than before; other statuses leave both unchanged.
        const qsizetype before = engines.size();
        QString linkPath;
        if (status == u"completed" || status == u"analysing") {
            linkPath = jsonText(answer, QStringLiteral("analysis_url"));
            engines = readResultsTable(jsonText(answer, QStringLiteral("results")).toUtf8());
        }
        if (engines.size() > before) {
            // Progress is 40 plus one per engine, counting at most 60 engines: 25 engines give 65,
            // and 80 give 100.
            const qint64 p = std::min<qsizetype>(engines.size(), 60) + 40;
            m_task->update([&](ScanTaskData &d) {
                d.scansPositive.clear();
                d.scansNegative.clear();
                for (const EngineResult &e : engines)
                    (e.result.isEmpty() ? d.scansNegative : d.scansPositive).append(e);
                d.currentProgress = std::max(d.currentProgress, p);
            });
            emit events()->results(m_task);
            emit events()->showTask(m_task);
            emit events()->progress(int(m_task->data().currentProgress));
        }
        if (status == u"completed") {
            const QString link = context().config.siteAddress(linkPath);
            const QString now = utcNowText(context().now());
            // The date and link are written only while the task is still in WebAnswer; the
            // progress and idle events follow either way.
            m_task->update([&](ScanTaskData &d) {
                if (d.state != ScanState::WebAnswer)
                    return;
                d.scanDate = now;
                d.lastAnalysisUrl = link;
                d.state = ScanState::WebComplete;
                d.currentProgress = 100;
            });
            emit events()->progress(100);
            emit events()->idle();
            return;
        }
        // Stop ends the pause at once.
        if (!abortSignal()->pause(timings.pollPauseMs))
            return;
    }
}

void SiteLoadJob::readAnalysisPage(const QByteArray &html)
{
    const AnalysisPage page = bc::vscan::readAnalysisPage(html);
    // A page without its detection ratio is not the analysis page.
    if (!page.hasDetectionRatio)
        return fail();
    const ServiceConfig &config = context().config;
    // The ratio reads "positives/total": "3/70" gives 3 of 70. Without a slash, total starts at 0
    // and the clamp raises it to positives.
    const qsizetype slash = page.detectionRatio.indexOf(u'/');
    const QString positivesText = slash < 0 ? page.detectionRatio : page.detectionRatio.left(slash);
    // Both figures are held to 0..kMaxEngines, with total no lower than positives, so the list
    // sizes below never go negative.
    const int positives = std::clamp(jsonInt(QJsonValue(positivesText), 0), 0, kMaxEngines);
    const int total =
        std::clamp(slash < 0 ? 0 : jsonInt(QJsonValue(page.detectionRatio.mid(slash + 1)), 0),
                   positives, kMaxEngines);
    const bool applied = m_task->update([&](ScanTaskData &d) {
        if (d.state != ScanState::WebAnswer)
            return;
        if (!page.reanalyseHref.isEmpty())
            d.reanalyseUrl = config.siteAddress(page.reanalyseHref);
        if (!page.lastAnalysisHref.isEmpty())
            d.lastAnalysisUrl = config.siteAddress(page.lastAnalysisHref);
        d.positives = positives;
        d.total = total;
        d.scanDate = page.lastAnalysisDate;
        // The lists hold blank entries that only carry the counts. When anything detects, one
        // summary entry, named by the count, replaces the positives.
        d.scansPositive = QList<EngineResult>(positives);
        d.scansNegative = QList<EngineResult>(total - positives);
        if (positives > 0) {
            EngineResult summary;
            summary.name = QString::number(positives);
            summary.detected = true;
            summary.result = suspicionText();
            d.scansPositive = {summary};
        }
        d.state = ScanState::ReportComplete;
        d.currentProgress = 100;
    });
    // Events are emitted only when update reports the change applied.
    if (!applied)
        return;
    emit events()->progress(100);
    emit events()->idle();
    emit events()->results(m_task);
    emit events()->showTask(m_task);
}

} // namespace bc::vscan
