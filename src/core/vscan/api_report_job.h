#pragma once

#include "core/vscan/api_report.h"
#include "core/vscan/http_client.h"
#include "core/vscan/scan_job.h"

namespace bc::vscan {

// Asks the API for the reports of a batch of one to four tasks (by their MD5) and moves
// each to its next state.
class ApiReportJob : public ScanJob
{
public:
    ApiReportJob(ScanContextPtr context, QList<ScanTaskPtr> batch);
    void run() override;

private:
    QList<ScanTaskPtr> m_batch;
};

// The API request for these MD5s: form fields "resource" (joined by comma and blank)
// and "apikey".
HttpRequest apiReportRequest(const ScanContext &context, const QStringList &md5s,
                             const QByteArray &boundarySuffix);

// Applies one exchange's outcome to the batch.
void applyApiResponse(const QList<ScanTaskPtr> &batch, const HttpResponse &response,
                      const ScanContext &context);
// Applies one report to its task.
void fillAnswer(const ScanTaskPtr &task, const ReportAnswer &answer, const ScanContext &context);

} // namespace bc::vscan
