#pragma once

#include "core/vscan/api_report.h"
#include "core/vscan/http_client.h"
#include "core/vscan/scan_job.h"

namespace bc::vscan {

// A task of a batch and the state it was asked in. The answer applies only while the
// task is still in that state: the user's Rescan meanwhile is not overwritten.
struct AskedTask
{
    ScanTaskPtr task;
    ScanState askedIn;
};

// Asks the API for the reports of a batch of one to four tasks (by their MD5) and moves
// each to its next state.
class ApiReportJob : public ScanJob
{
public:
    ApiReportJob(ScanContextPtr context, const QList<ScanTaskPtr> &batch);
    void run() override;

private:
    QList<AskedTask> m_batch;
};

// The API request for these MD5s: form fields "resource" (joined by comma and blank)
// and "apikey".
HttpRequest apiReportRequest(const ScanContext &context, const QStringList &md5s,
                             const QByteArray &boundarySuffix);

// Applies one exchange's outcome to the batch.
void applyApiResponse(const QList<AskedTask> &batch, const HttpResponse &response,
                      const ScanContext &context);
// Applies one report to its task.
void fillAnswer(const AskedTask &asked, const ReportAnswer &answer, const ScanContext &context);

} // namespace bc::vscan
