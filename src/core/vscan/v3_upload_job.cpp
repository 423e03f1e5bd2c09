/*
 * Uploads a task's file as multipart form data and polls the resulting analysis to a verdict. run
 * opens an UploadBody that streams the file, moves the task from WebRequest to WebAnswer, and
 * calls send. send gets an address from uploadAddress and posts through exchangeOrEnd; both end
 * the task themselves on failure and return empty, so run just stops. Progress is 10 once the file
 * is open, up to 40 during the transfer, then rises while polling. endWith moves only tasks still
 * in WebRequest or WebAnswer.
 */
#include "core/vscan/v3_upload_job.h"

#include "core/vscan/multipart.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/upload_body.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace bc::vscan {

void V3UploadJob::kill()
{
    V3Job::kill();
    // Once the job is killed, the window is told the transfer is over and the job idle.
    emit events()->progress(100);
    emit events()->idle();
}

void V3UploadJob::endWith(ScanState state)
{
    // Only the states this job works in: a Rescan the user asked for meanwhile stays.
    m_task->update([&](ScanTaskData &d) {
        if (d.state == ScanState::WebRequest || d.state == ScanState::WebAnswer)
            d.state = state;
    });
    emit events()->refresh(0);
    emit events()->idle();
}

void V3UploadJob::run()
{
    // A task that left WebRequest before the job started is not uploaded.
    if (m_task->state() != ScanState::WebRequest)
        return;
    m_task->update([](ScanTaskData &d) { d.totalProgress = 100; });
    emit events()->fileStarted(m_task);
    const QByteArray boundary = randomBoundary("_bc_v3_upload_");
    const UploadFrame frame =
        fileOnlyFrame(QFileInfo(m_task->fileName()).fileName().toUtf8(), boundary);
    // send is given the file's size alone, without the frame around it.
    const qint64 frameSize = frame.head.size() + frame.tail.size();
    // A file that is gone, unreadable or grown past the limit is not sent, and the task
    // must not wait in WebRequest for ever.
    UploadBody body;
    if (!body.open(m_task->fileName(), frame, kScanSizeLimit))
        return endWith(ScanState::Error);
    // Progress is set either way, but the state moves only from WebRequest, so a Stop or Rescan
    // made meanwhile stays.
    m_task->update([](ScanTaskData &d) {
        d.currentProgress = 10;
        if (d.state == ScanState::WebRequest)
            d.state = ScanState::WebAnswer;
    });
    emit events()->progress(10);
    const QString id = send(body.size() - frameSize, body, boundary);
    // An empty id means send has already moved the task on, or the job was stopped.
    if (id.isEmpty())
        return;
    raiseProgress(40);
    emit events()->transfer(m_task);

    V3Analysis analysis;
    switch (pollAnalysis(id, ScanState::WebAnswer, &analysis)) {
    case PollEnd::Stopped:
        return;
    case PollEnd::Failed:
        return endWith(ScanState::Error);
    case PollEnd::Completed:
        break;
    }
    const QDateTime now = context().now();
    bool applied = false;
    m_task->update([&](ScanTaskData &d) {
        if (d.state != ScanState::WebAnswer)
            return;
        applyV3Verdict(d, analysis.verdict, context().config, now);
        d.state = ScanState::WebComplete;
        applied = true;
    });
    if (!applied)
        return;
    emit events()->progress(100);
    emit events()->idle();
    emit events()->refresh(2);
    emit events()->results(m_task);
    emit events()->showTask(m_task);
}

QString V3UploadJob::uploadAddress(qint64 fileSize)
{
    const ServiceConfig &config = context().config;
    // Up to 32 MiB the file goes straight to POST /files; only larger files cost the extra request
    // for a one-time address.
    if (fileSize <= kV3DirectUploadLimit)
        return config.apiV3Url(QStringLiteral("/files"));
    HttpResponse response;
    if (!exchangeOrEnd(
            v3Request(config, "GET", config.apiV3Url(QStringLiteral("/files/upload_url"))),
            &response))
        return {};
    // The file goes to the service and nowhere else, whatever an answer names.
    const QString address = parseV3UploadUrl(response.body);
    // An address that does not parse strictly or is not on the API's host ends the task in Error,
    // and nothing is sent.
    if (address.isEmpty() || !config.isApiAddress(QUrl(address, QUrl::StrictMode))) {
        endWith(ScanState::Error);
        return {};
    }
    return address;
}

bool V3UploadJob::exchangeOrEnd(const HttpRequest &request, HttpResponse *response)
{
    switch (exchange(request, response)) {
    case V3Outcome::Ok:
        return true;
    case V3Outcome::Aborted:
        return false;
    case V3Outcome::Quota:
    case V3Outcome::Later:
        endWith(ScanState::ScanNeed);
        return false;
    default:
        endWith(ScanState::Error);
        return false;
    }
}

QString V3UploadJob::send(qint64 fileSize, UploadBody &body, const QByteArray &boundary)
{
    const QString address = uploadAddress(fileSize);
    if (address.isEmpty())
        return {};
    HttpRequest request = v3Request(context().config, "POST", address);
    request.headers.append("Content-Type: multipart/form-data; boundary=" + boundary);
    request.bodySource = &body;
    const qint64 docSize = requestHeaderSize(request) + body.size();
    // The callback holds references to this frame's locals, so it is valid only during the
    // exchange below.
    request.onUpload = [&](qint64 sent) {
        // Guards the division for a document of size 0.
        if (docSize <= 0)
            return;
        // Half the document sent gives 10 + 15 = 25; the result never passes 40, which polling
        // goes on from.
        raiseProgress(
            std::min<qint64>(40, std::llround(10 + 30.0 * double(sent) / double(docSize))));
        emit events()->transfer(m_task);
        emit events()->progress(int(m_task->data().currentProgress));
    };
    HttpResponse response;
    if (!exchangeOrEnd(request, &response))
        return {};
    const QString id = parseV3AnalysisId(response.body);
    // An answer without a usable id ends the task; the empty return tells run to stop.
    if (id.isEmpty())
        endWith(ScanState::Error);
    return id;
}

} // namespace bc::vscan
