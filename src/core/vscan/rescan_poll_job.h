#pragma once

#include "core/vscan/site_report.h"

namespace bc::vscan {

// After a reanalysis was asked: has the site a newer analysis than the one the rescan
// started from? Nothing changes until it has; the task list gives up after the limit.
class RescanPollJob : public SiteJob
{
public:
    using SiteJob::SiteJob;
    void run() override;

private:
    void poll();
};

} // namespace bc::vscan
