#pragma once

#include "core/vscan/scan_job.h"

#include <functional>

namespace bc::vscan {

using EnvLookup = std::function<QString(const QString &name)>;

// The path with a leading folder named by an environment variable replaced by "{NAME}":
// the first variable (in a fixed order) whose value, compared without case, is a prefix
// of the path. Keeps the user's own folder names out of a report.
QString foldEnvPath(const QString &path, const EnvLookup &env);
QString foldEnvPath(const QString &path);

// The report of a finished task: folded path, MD5, scan id, scan date, then one
// "engine=detection" line per detecting engine; every line ends with CR LF, and a line
// break inside a line is percent-escaped.
QByteArray reportBody(const QString &foldedPath, const ScanTaskData &data);

// Posts the report of one finished task to the report server, once, and ignores the
// answer. Nothing is sent when no report server is configured.
class ReportSenderJob : public ScanJob
{
public:
    ReportSenderJob(ScanContextPtr context, ScanTaskPtr task)
        : ScanJob(std::move(context)), m_task(std::move(task))
    {}
    void run() override;

private:
    ScanTaskPtr m_task;
};

} // namespace bc::vscan
