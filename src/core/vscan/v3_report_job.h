#pragma once

#include "core/vscan/v3_job.h"

namespace bc::vscan {

// For a task in ReportAsSite (first asked) or Report (asked again): GET /files/{sha256}.
// A known file's last analysis completes the task; an unknown one needs an upload; a
// spent quota or a server error asks again later; a file the service has not analysed
// yet is asked again too.
class V3ReportJob : public V3Job
{
public:
    V3ReportJob(ScanContextPtr context, ScanTaskPtr task);
    void run() override;

private:
    ScanState m_askedIn;
};

} // namespace bc::vscan
