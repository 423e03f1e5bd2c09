#pragma once

// Streams over files that the library reads archives from and writes them to.

#include "core/engine/sevenzip/com_object.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

namespace bc::sevenzip {

class InFileStream final : public ComObject<IInStream, IStreamGetSize>
{
public:
    explicit InFileStream(const QString &path);
    bool open();
    QString errorString() const { return m_file.errorString(); }

    HRESULT Read(void *data, std::uint32_t size, std::uint32_t *processedSize) override;
    HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) override;
    HRESULT GetSize(std::uint64_t *size) override;

private:
    QFile m_file;
};

// Writes into a device the caller owns and keeps open (a QSaveFile for
// archives, a QFile for extracted items). A failed write is remembered so the
// caller can tell a disk error from a broken archive.
class OutDeviceStream final : public ComObject<IOutStream>
{
public:
    explicit OutDeviceStream(QFileDevice *device) : m_device(device) {}
    bool failed() const { return m_failed; }

    HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processedSize) override;
    HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) override;
    HRESULT SetSize(std::uint64_t newSize) override;

private:
    QFileDevice *m_device;
    bool m_failed = false;
};

// Writes into a file descriptor the caller owns and closes: an extracted item, written
// with no calls beyond the writes themselves. A failed write is remembered.
class FdOutStream final : public ComObject<IOutStream>
{
public:
    explicit FdOutStream(int fd) : m_fd(fd) {}
    bool failed() const { return m_failed; }

    HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processedSize) override;
    HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) override;
    HRESULT SetSize(std::uint64_t newSize) override;

private:
    int m_fd;
    bool m_failed = false;
};

// Collects a small item (a link target) in memory, with a hard limit.
class MemoryOutStream final : public ComObject<ISequentialOutStream>
{
public:
    explicit MemoryOutStream(qsizetype limit) : m_limit(limit) {}
    const QByteArray &data() const { return m_data; }

    HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processedSize) override;

private:
    QByteArray m_data;
    qsizetype m_limit;
};

// Seeks a device by the library's origin rules; false on a negative target.
bool seekDevice(QIODevice &device, std::int64_t offset, std::uint32_t origin, qint64 size,
                std::uint64_t *newPosition, HRESULT *result);

} // namespace bc::sevenzip
