#pragma once

#include "core/vscan/scan_job.h"
#include "core/vscan/v3_json.h"

namespace bc::vscan {

// How an API v3 exchange ended, as the jobs act on it.
enum class V3Outcome
{
    Ok,           // 200
    NotFound,     // 404 NotFoundError: the service does not know the file
    Quota,        // 429: asked again once the quota allows
    KeyRefused,   // 401 or 403: the key is wrong or lacks the right
    NoConnection, // no answer at all
    Later,        // a broken exchange or a server error: asked again later
    Failed,       // anything else: a redirect, an answer too large, a status not expected
    Aborted,      // the user's Stop
};

V3Outcome classifyV3Response(const HttpResponse &response);

// A request of API v3: the key travels in the x-apikey header and nowhere else.
HttpRequest v3Request(const ServiceConfig &config, const QByteArray &method, const QString &url);

// Takes a finished analysis into the task: the two engine lists, the figures, the date and
// the file's page on the site.
void applyV3Verdict(ScanTaskData &d, const V3Verdict &verdict, const ServiceConfig &config,
                    const QDateTime &now);

// A job of API v3 for one task.
class V3Job : public ScanJob
{
public:
    V3Job(ScanContextPtr context, ScanTaskPtr task)
        : ScanJob(std::move(context)), m_task(std::move(task))
    {}

protected:
    enum class PollEnd
    {
        Completed,
        Stopped, // the user's Stop or Rescan took the task
        Failed,
    };

    // One exchange: a place in the quota first, then the request. Tells the window of a
    // missing connection and a refused key, and backs off when the quota is spent.
    V3Outcome exchange(const HttpRequest &request, HttpResponse *response);
    // Polls the analysis while the task stays in `workingIn`, until it completes.
    PollEnd pollAnalysis(const QString &id, ScanState workingIn, V3Analysis *analysis);
    // Moves the task on unless it left `from` meanwhile.
    bool moveOn(ScanState from, ScanState to);
    void raiseProgress(qint64 value);

    ScanTaskPtr m_task;
};

} // namespace bc::vscan
