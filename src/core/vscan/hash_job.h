#pragma once

#include "core/vscan/file_hashes.h"
#include "core/vscan/scan_job.h"

namespace bc::vscan {

// Hashes one task's file: GettingHash becomes HaveHash, or Error when the file cannot
// be read. A stopped task is left as it is.
class HashJob : public ScanJob
{
public:
    HashJob(ScanContextPtr context, ScanTaskPtr task, HashChoice choice);
    void run() override;

private:
    ScanTaskPtr m_task;
    HashChoice m_choice;
};

} // namespace bc::vscan
