#pragma once

#include "core/vscan/site_report.h"

namespace bc::vscan {

// The first question about a hashed file: does the site know it (by SHA-256), what is
// its detection ratio, and where to upload it if not.
class SiteReportJob : public SiteJob
{
public:
    using SiteJob::SiteJob;
    void run() override;
};

} // namespace bc::vscan
