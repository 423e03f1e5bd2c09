/*
 * Adapts Qt devices, POSIX file descriptors and an in-memory buffer to the library's stream
 * interfaces. Archive reads and seeks go through InFileStream; output goes through OutDeviceStream
 * or FdOutStream, and small items go into MemoryOutStream. The two output streams keep a sticky
 * failed flag, set by write, resize or device seek errors but not by a bad origin or a negative
 * target. seekDevice turns an origin and offset into an absolute position for the Qt-backed
 * streams.
 */
#include "core/engine/sevenzip/file_streams.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bc::sevenzip {

// Picks a base (0, the current position or size) and checks the sum before touching the device.
// Example: origin end, size 100, offset -30 gives 70; offset -150 gives -50 and fails with
// E_NEGATIVE_SEEK.
bool seekDevice(QIODevice &device, std::int64_t offset, std::uint32_t origin, qint64 size,
                std::uint64_t *newPosition, HRESULT *result)
{
    qint64 base = 0;
    switch (origin) {
    case kSeekSet:
        break;
    case kSeekCur:
        base = device.pos();
        break;
    case kSeekEnd:
        base = size;
        break;
    default:
        *result = E_INVALIDARG;
        return false;
    }
    // Tested before adding, so the sum cannot overflow; an overflowing target is reported like a
    // negative one.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        *result = E_NEGATIVE_SEEK;
        return false;
    }
    const qint64 target = base + offset;
    if (!device.seek(target)) {
        *result = E_FAIL;
        return false;
    }
    if (newPosition)
        *newPosition = static_cast<std::uint64_t>(target);
    *result = S_OK;
    return true;
}

InFileStream::InFileStream(const QString &path) : m_file(path) {}

bool InFileStream::open()
{
    return m_file.open(QIODevice::ReadOnly);
}

HRESULT InFileStream::Read(void *data, std::uint32_t size, std::uint32_t *processedSize)
{
    if (processedSize)
        *processedSize = 0;
    if (size == 0)
        return S_OK;
    // A short read is still S_OK with the smaller count, and at end of file the count stays 0.
    const qint64 got = m_file.read(static_cast<char *>(data), size);
    if (got < 0)
        return E_FAIL;
    if (processedSize)
        *processedSize = static_cast<std::uint32_t>(got);
    return S_OK;
}

HRESULT InFileStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition)
{
    HRESULT result = S_OK;
    // The bool is not checked because result already holds the code to return.
    seekDevice(m_file, offset, origin, m_file.size(), newPosition, &result);
    return result;
}

HRESULT InFileStream::GetSize(std::uint64_t *size)
{
    if (!size)
        return E_INVALIDARG;
    *size = static_cast<std::uint64_t>(m_file.size());
    return S_OK;
}

HRESULT OutDeviceStream::Write(const void *data, std::uint32_t size, std::uint32_t *processedSize)
{
    if (processedSize)
        *processedSize = 0;
    if (size == 0)
        return S_OK;
    const qint64 written = m_device->write(static_cast<const char *>(data), size);
    // Any partial write counts as failure, and the write is not retried.
    if (written != qint64(size)) {
        m_failed = true;
        return E_FAIL;
    }
    if (processedSize)
        *processedSize = size;
    return S_OK;
}

HRESULT OutDeviceStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition)
{
    HRESULT result = S_OK;
    // Only E_FAIL, a device that refused the seek, marks the stream failed.
    if (!seekDevice(*m_device, offset, origin, m_device->size(), newPosition, &result) &&
        result == E_FAIL)
        m_failed = true;
    return result;
}

HRESULT OutDeviceStream::SetSize(std::uint64_t newSize)
{
    // A size above INT64_MAX cannot be passed to resize and counts as a device failure.
    if (newSize > std::uint64_t(INT64_MAX) || !m_device->resize(qint64(newSize))) {
        m_failed = true;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT FdOutStream::Write(const void *data, std::uint32_t size, std::uint32_t *processedSize)
{
    if (processedSize)
        *processedSize = 0;
    const char *bytes = static_cast<const char *>(data);
    std::uint32_t done = 0;
    // write may take fewer bytes than asked. EINTR retries the same slice, and a result of 0 fails
    // so the loop cannot spin.
    while (done < size) {
        const ssize_t put = ::write(m_fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            m_failed = true;
            return E_FAIL;
        }
        done += std::uint32_t(put);
    }
    if (processedSize)
        *processedSize = size;
    return S_OK;
}

HRESULT FdOutStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition)
{
    int whence = SEEK_SET;
    switch (origin) {
    case kSeekSet:
        break;
    case kSeekCur:
        whence = SEEK_CUR;
        break;
    case kSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return E_INVALIDARG;
    }
    const off_t at = ::lseek(m_fd, off_t(offset), whence);
    if (at < 0) {
        // EINVAL maps to E_NEGATIVE_SEEK without setting the failed flag, because whence is
        // already valid.
        if (errno == EINVAL)
            return E_NEGATIVE_SEEK;
        m_failed = true;
        return E_FAIL;
    }
    if (newPosition)
        *newPosition = std::uint64_t(at);
    return S_OK;
}

HRESULT FdOutStream::SetSize(std::uint64_t newSize)
{
    if (newSize > std::uint64_t(INT64_MAX) || ::ftruncate(m_fd, off_t(newSize)) != 0) {
        m_failed = true;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT MemoryOutStream::Write(const void *data, std::uint32_t size, std::uint32_t *processedSize)
{
    if (processedSize)
        *processedSize = 0;
    // The whole chunk is refused when it would pass the limit, and nothing is appended. With a
    // limit of 4096 and 4000 bytes held, a 100-byte write fails since 100 > 96.
    if (qsizetype(size) > m_limit - m_data.size())
        return E_FAIL;
    m_data.append(static_cast<const char *>(data), qsizetype(size));
    if (processedSize)
        *processedSize = size;
    return S_OK;
}

} // namespace bc::sevenzip
