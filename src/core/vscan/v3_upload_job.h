#pragma once

#include "core/vscan/v3_job.h"

namespace bc::vscan {

// Files up to this size go to POST /files; larger ones through a one-time upload address.
inline constexpr qint64 kV3DirectUploadLimit = 32 * 1024 * 1024;

// For a task in WebRequest: uploads the file through API v3 and polls its analysis to
// the end (WebComplete).
class V3UploadJob : public V3Job
{
public:
    using V3Job::V3Job;
    void run() override;
    // Also tells the window that the file is no longer being sent.
    void kill() override;

private:
    // The analysis id the upload answered with; empty when the task has been moved on.
    QString send(qint64 fileSize, class UploadBody &body, const QByteArray &boundary);
    // Where the file goes: POST /files, or a one-time address on the API's host.
    QString uploadAddress(qint64 fileSize);
    void endWith(ScanState state);
    // One exchange; false when it did not answer well, the task moved on as the answer
    // says (asked again later, or Error) unless the job was stopped.
    bool exchangeOrEnd(const HttpRequest &request, HttpResponse *response);
};

} // namespace bc::vscan
