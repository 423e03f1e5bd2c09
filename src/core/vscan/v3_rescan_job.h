#pragma once

#include "core/vscan/v3_job.h"

namespace bc::vscan {

// For a task in RescanRequest: POST /files/{sha256}/analyse, then polls the new analysis
// (ReportAfterRescan) until it completes (ReportComplete). A file the service does not
// know is uploaded instead.
class V3RescanJob : public V3Job
{
public:
    using V3Job::V3Job;
    void run() override;
};

} // namespace bc::vscan
