/*
 * Streams a multipart body as three segments in a row: the frame's head bytes, the file's bytes
 * read from disk, then the frame's tail. open must succeed before size or read are used. It fixes
 * the file size once, so size is head plus file plus tail. read hands bytes out in order, keeping
 * one offset across the whole body.
 */
#include "core/vscan/upload_body.h"

#include "core/vscan/regular_file.h"

#include <algorithm>
#include <cstring>

namespace bc::vscan {

bool UploadBody::open(const QString &path, UploadFrame frame, qint64 maxFileSize)
{
    m_file.setFileName(path);
    if (!openRegularFile(m_file))
        return false;
    m_fileSize = m_file.size();
    if (m_fileSize > maxFileSize)
        return false;
    m_frame = std::move(frame);
    m_offset = 0;
    return true;
}

qint64 UploadBody::size() const
{
    return m_frame.head.size() + m_fileSize + m_frame.tail.size();
}

qint64 UploadBody::read(char *data, qint64 max)
{
    const qint64 headEnd = m_frame.head.size();
    const qint64 fileEnd = headEnd + m_fileSize;
    qint64 done = 0;
    while (done < max && m_offset < size()) {
        qint64 n = 0;
        if (m_offset < headEnd) {
            n = std::min(max - done, headEnd - m_offset);
            std::memcpy(data + done, m_frame.head.constData() + m_offset, size_t(n));
        } else if (m_offset < fileEnd) {
            // A file that shrank since it was opened would leave the body short of the
            // length already announced.
            n = m_file.read(data + done, std::min(max - done, fileEnd - m_offset));
            if (n <= 0)
                return -1;
        } else {
            n = std::min(max - done, size() - m_offset);
            // The tail starts at fileEnd, so the offset minus fileEnd indexes into it: with a head
            // of 100, a file of 50 and an offset of 160, copying starts at the tail's byte 10.
            std::memcpy(data + done, m_frame.tail.constData() + (m_offset - fileEnd), size_t(n));
        }
        done += n;
        m_offset += n;
    }
    return done;
}

} // namespace bc::vscan
