#pragma once

#include "core/vscan/http_client.h"
#include "core/vscan/multipart.h"

#include <QFile>

namespace bc::vscan {

// The upload's multipart body with the file read from disk while the body is sent: a
// file of up to the size limit is never held in memory.
class UploadBody : public BodySource
{
public:
    // Opens the file and takes its size; false when it is no regular file, cannot be
    // opened, or is larger than `maxFileSize`.
    bool open(const QString &path, UploadFrame frame, qint64 maxFileSize);
    qint64 size() const override;
    // -1 once the file gives less than the size it had when opened.
    qint64 read(char *data, qint64 max) override;

private:
    UploadFrame m_frame;
    QFile m_file;
    qint64 m_fileSize = 0;
    qint64 m_offset = 0; // bytes of the whole body handed out so far
};

} // namespace bc::vscan
