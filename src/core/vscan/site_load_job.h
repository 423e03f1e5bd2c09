#pragma once

#include "core/vscan/site_report.h"
#include "core/vscan/upload_body.h"

namespace bc::vscan {

// For a task in WebRequest: uploads the file and polls its analysis to the end. For a
// task in RescanRequest: asks the site for a new analysis.
class SiteLoadJob : public SiteJob
{
public:
    using SiteJob::SiteJob;
    void run() override;

private:
    void requestReanalyse();
    void upload();
    // The address the upload answer sent us to, or empty for a failure.
    QString sendFile(UploadBody &body, const QByteArray &boundary);
    void pollAnalysis(const QString &address);
    void readAnalysisPage(const QByteArray &html);
    void fail();
    void raiseProgress(qint64 value);

    QByteArray m_cookies;
};

// The modification time as the upload states it: "2024-01-31T09:05:00.000Z" (local time).
QString uploadTimeText(const QDateTime &modified);

} // namespace bc::vscan
