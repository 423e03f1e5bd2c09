#include "core/vscan/api_report_job.h"

#include "core/vscan/multipart.h"
#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"

namespace bc::vscan {

namespace {

const QByteArray kApiUserAgent =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/55.0.1916.114 Safari/537.36";

// Moves a task on unless it left the state it was asked in.
void moveOn(const AskedTask &asked, ScanState state)
{
    asked.task->update([&](ScanTaskData &d) {
        if (d.state == asked.askedIn)
            d.state = state;
    });
}

void setAll(const QList<AskedTask> &batch, ScanState state)
{
    for (const AskedTask &asked : batch)
        moveOn(asked, state);
}

} // namespace

HttpRequest apiReportRequest(const ScanContext &context, const QStringList &md5s,
                             const QByteArray &boundarySuffix)
{
    const QByteArray boundary = randomBoundary(boundarySuffix);
    HttpRequest request;
    request.url = context.config.apiReportUrl();
    request.method = "POST";
    request.timeoutMs = context.timings.apiTimeoutMs;
    request.headers = {"Content-Type: " + apiContentType(boundary), kApiUserAgent};
    request.body = apiFormBody({{"resource", md5s.join(QStringLiteral(", ")).toLatin1()},
                                {"apikey", context.config.apiKey.toLatin1()}},
                               boundary);
    return request;
}

ApiReportJob::ApiReportJob(ScanContextPtr context, const QList<ScanTaskPtr> &batch)
    : ScanJob(std::move(context))
{
    for (const ScanTaskPtr &task : batch)
        m_batch.append({task, task->state()});
}

void ApiReportJob::run()
{
    if (m_batch.isEmpty())
        return;
    QStringList md5s;
    for (const AskedTask &asked : m_batch)
        md5s.append(asked.task->data().md5);
    HttpRequest request = apiReportRequest(context(), md5s, "_MyV_i_rusInfo_boundary_");
    const qint64 total = requestHeaderSize(request) + request.body.size();
    const ScanTaskPtr first = m_batch.first().task;
    request.onUpload = [&](qint64 sent) {
        first->update([&](ScanTaskData &d) {
            d.totalProgress = total;
            d.currentProgress = sent;
        });
        emit events()->refresh(0);
    };
    const HttpResponse response = context().exchange(request, abortSignal());
    if (aborted()) {
        // Stop acts on one task; the others of its batch are asked again later rather
        // than left in Report for good.
        for (const AskedTask &asked : m_batch)
            if (asked.askedIn == ScanState::Report)
                moveOn(asked, ScanState::ReportAfterScan);
        return;
    }
    applyApiResponse(m_batch, response, context());
}

void applyApiResponse(const QList<AskedTask> &batch, const HttpResponse &response,
                      const ScanContext &context)
{
    if (response.tooLarge) {
        // No report is that large: asking again would only fetch it again.
        setAll(batch, ScanState::Error);
        return;
    }
    if (!response.completed) {
        // No connection at all is final; a broken exchange is asked again later.
        setAll(batch, response.status == 0 ? ScanState::Error : ScanState::ReportAfterScan);
        emit context.events->netProblem();
        return;
    }
    switch (response.status) {
    case 200:
        break;
    case 204: // over the service's own limit: start over
        setAll(batch, ScanState::None);
        return;
    case 403:
        setAll(batch, ScanState::Error);
        return;
    default:
        setAll(batch, ScanState::ReportAfterScan);
        return;
    }
    const auto answers = parseReportAnswers(response.body, context.now().date());
    if (!answers) {
        setAll(batch, ScanState::Error);
        return;
    }
    for (qsizetype i = 0; i < batch.size(); ++i) {
        if (i < answers->size())
            fillAnswer(batch[i], answers->at(i), context);
        else // the answer left this one out: ask again
            moveOn(batch[i], ScanState::ReportAfterScan);
    }
}

void fillAnswer(const AskedTask &asked, const ReportAnswer &a, const ScanContext &context)
{
    if (a.verboseMsg == kUnknownResourceMsg) {
        asked.task->update([&](ScanTaskData &d) {
            if (d.state != asked.askedIn)
                return;
            d.state = ScanState::ScanNeed;
            d.totalProgress = 0;
        });
        return;
    }
    if (!a.verboseMsg.contains(kFinishedMarker))
        return moveOn(asked, ScanState::ReportAfterScan);
    bool applied = false;
    asked.task->update([&](ScanTaskData &d) {
        if (d.state != asked.askedIn)
            return;
        applied = true;
        d.permalink = a.permalink;
        d.responseCode = a.responseCode;
        d.sha1 = a.sha1;
        // The report's "resource" is the MD5 asked for: the hash step's SHA-256 stays,
        // since later site requests identify the file by it.
        d.scanId = a.scanId;
        d.scanDate = a.scanDate.isEmpty() ? utcNowText(context.now()) : a.scanDate;
        d.scansPositive.clear();
        d.scansNegative.clear();
        for (const EngineResult &r : a.scans)
            (r.detected ? d.scansPositive : d.scansNegative).append(r);
        d.state = ScanState::ReportComplete;
    });
    if (!applied)
        return;
    if (asked.askedIn != ScanState::Report)
        emit context.events->idle();
    emit context.events->refresh(2);
    emit context.events->results(asked.task);
    emit context.events->showTask(asked.task);
    if (context.reportComplete)
        context.reportComplete(asked.task);
}

} // namespace bc::vscan
