/*
 * Maps HTTP responses of API v3 to outcomes and builds the machinery the v3 jobs share on them:
 * one quota-gated exchange, a polling loop over an analysis, and state moves that apply only while
 * the task is still where the job expects it. exchange takes a quota place, sends, classifies the
 * answer, and reports a missing connection, a spent quota or a refused key before returning the
 * outcome. pollAnalysis repeats such exchanges with pauses until the analysis completes or a limit
 * runs out. moveOn and raiseProgress change the task only inside its update callback.
 */
#include "core/vscan/v3_job.h"

#include "core/vscan/scan_dates.h"
#include "core/vscan/scan_events.h"

#include <QUrl>

namespace bc::vscan {

V3Outcome classifyV3Response(const HttpResponse &response)
{
    // Abort is tested first, so a stopped request is never counted as a failure or a missing
    // connection.
    if (response.aborted)
        return V3Outcome::Aborted;
    if (response.tooLarge)
        return V3Outcome::Failed;
    // An incomplete exchange with status 0 got no answer at all; one with a status broke midway
    // and is asked again later.
    if (!response.completed)
        return response.status == 0 ? V3Outcome::NoConnection : V3Outcome::Later;
    switch (response.status) {
    case 200:
        return V3Outcome::Ok;
    case 401:
    case 403:
        return V3Outcome::KeyRefused;
    case 404:
        // Only the service's own answer says the file is unknown; any other 404 must not
        // send the user's file anywhere.
        return parseV3ErrorCode(response.body) == u"NotFoundError" ? V3Outcome::NotFound
                                                                   : V3Outcome::Failed;
    case 429:
        return V3Outcome::Quota;
    default:
        // Any 5xx is taken as temporary; every other status, such as a redirect or a 400, fails.
        return response.status >= 500 && response.status <= 599 ? V3Outcome::Later
                                                                : V3Outcome::Failed;
    }
}

HttpRequest v3Request(const ServiceConfig &config, const QByteArray &method, const QString &url)
{
    HttpRequest request;
    request.url = url;
    request.method = method;
    request.headers = {"accept: application/json", "x-apikey: " + config.apiKey.toLatin1()};
    return request;
}

void applyV3Verdict(ScanTaskData &d, const V3Verdict &verdict, const ServiceConfig &config,
                    const QDateTime &now)
{
    d.positives = verdict.positives;
    d.total = verdict.total;
    d.scansPositive = verdict.detecting;
    d.scansNegative = verdict.clean;
    d.scanDate =
        utcNowText(verdict.date > 0 ? QDateTime::fromSecsSinceEpoch(verdict.date, Qt::UTC) : now);
    d.permalink = config.filePageUrl(d.sha256);
    d.responseCode = 1;
    d.currentProgress = 100;
}

V3Outcome V3Job::exchange(const HttpRequest &request, HttpResponse *response)
{
    // With no quota callback set, the request goes out at once; a false from the callback means
    // the wait was stopped.
    if (context().takeQuota && !context().takeQuota(abortSignal()))
        return V3Outcome::Aborted;
    *response = context().exchange(request, abortSignal());
    // Checked after the exchange, so an answer that arrives while the job is being stopped is
    // dropped unread.
    if (aborted())
        return V3Outcome::Aborted;
    const V3Outcome outcome = classifyV3Response(*response);
    switch (outcome) {
    case V3Outcome::NoConnection:
        emit events()->netProblem();
        break;
    case V3Outcome::Quota:
        if (context().backOff)
            context().backOff();
        break;
    case V3Outcome::KeyRefused:
        if (context().notice)
            context().notice(ScanNotice::KeyRefused);
        break;
    default:
        break;
    }
    return outcome;
}

V3Job::PollEnd V3Job::pollAnalysis(const QString &id, ScanState workingIn, V3Analysis *analysis)
{
    const ScanTimings &timings = context().timings;
    const QString url = context().config.apiV3Url(QStringLiteral("/analyses/") + id);
    int failures = 0;
    int polls = 0;
    for (;;) {
        // Each round first checks that the task is still in workingIn, so a Stop or Rescan that
        // moved it ends the loop without touching it.
        if (aborted() || m_task->state() != workingIn)
            return PollEnd::Stopped;
        // An analysis that never completes must not keep the task working forever.
        if (++polls > timings.maxAnalysisPolls)
            return PollEnd::Failed;
        HttpResponse response;
        switch (exchange(v3Request(context().config, "GET", url), &response)) {
        case V3Outcome::Aborted:
            return PollEnd::Stopped;
        case V3Outcome::Ok: {
            const std::optional<V3Analysis> answer =
                parseV3Analysis(response.body, context().now().date());
            if (!answer)
                return PollEnd::Failed;
            if (answer->status == u"completed") {
                *analysis = *answer;
                return PollEnd::Completed;
            }
            // Progress climbs one per poll from 41 and is capped at 99, so the third poll gives
            // 43; raiseProgress keeps any higher value already set.
            raiseProgress(std::min(40 + polls, 99));
            emit events()->progress(int(m_task->data().currentProgress));
            break;
        }
        // A spent quota does not count toward the failures.
        case V3Outcome::Quota: // the next place in the quota is waited for
            break;
        case V3Outcome::Later:
        case V3Outcome::NoConnection:
            // Failures are counted over the whole loop and never reset by a success, so with
            // pollRetries 3 the fourth Later or NoConnection ends it.
            if (++failures > timings.pollRetries)
                return PollEnd::Failed;
            break;
        default:
            return PollEnd::Failed;
        }
        // Stop ends the pause at once.
        if (!abortSignal()->pause(timings.pollPauseMs))
            return PollEnd::Stopped;
    }
}

bool V3Job::moveOn(ScanState from, ScanState to)
{
    bool moved = false;
    // The state test and the change happen in one update, so a move made elsewhere between them
    // cannot be overwritten.
    m_task->update([&](ScanTaskData &d) {
        if (d.state != from)
            return;
        d.state = to;
        moved = true;
    });
    if (moved)
        emit events()->refresh(0);
    return moved;
}

void V3Job::raiseProgress(qint64 value)
{
    // std::max makes progress only rise, whatever order the callers report in.
    m_task->update(
        [&](ScanTaskData &d) { d.currentProgress = std::max(d.currentProgress, value); });
}

} // namespace bc::vscan
