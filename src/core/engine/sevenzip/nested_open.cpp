/*
 * Opens a tar wrapped in a one-stream compressor as the tar itself. openInnerTar extracts the
 * compressor's single item through UnpackCallback into TarProbeStream, which checks the first
 * block and copies the bytes to a temporary file. The tar format then opens that file and takes
 * over the outer archive's path, compressor and damage flag.
 */
#include "core/engine/sevenzip/nested_open.h"

#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/tar_header.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace bc::sevenzip {

namespace {

constexpr qsizetype kTarBlock = kTarBlockSize;

// Receives the compressor's one stream: the first block decides whether it is a tar at all,
// so a large file that is not one is not unpacked for nothing.
class TarProbeStream final : public ComObject<ISequentialOutStream>
{
public:
    explicit TarProbeStream(QFile &file) : m_file(file) {}

    // A stream that ended before one full block is not a tar either, so an empty or tiny
    // compressed file stays as it was.
    bool notTar() const { return m_notTar || m_head.size() < kTarBlock; }
    bool writeFailed() const { return m_writeFailed; }

    HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processedSize) override
    {
        if (processedSize)
            *processedSize = 0;
        // Once either flag is set, every later chunk is refused, which stops the library.
        if (m_notTar || m_writeFailed)
            return E_ABORT;
        const char *bytes = static_cast<const char *>(data);
        // Only the first block is gathered for the check: with chunks of 100 and then 1000 bytes,
        // the head takes the 100, then just enough of the second to fill the block, and the check
        // runs on that second call.
        if (m_head.size() < kTarBlock) {
            m_head.append(bytes, qMin<qsizetype>(size, kTarBlock - m_head.size()));
            if (m_head.size() == kTarBlock && !looksLikeTarHeader(m_head)) {
                m_notTar = true;
                return E_ABORT;
            }
        }
        // Every accepted chunk goes to the file whole; a short write means the disk could not take
        // it.
        if (size > 0 && m_file.write(bytes, size) != qint64(size)) {
            m_writeFailed = true;
            return E_FAIL;
        }
        if (processedSize)
            *processedSize = size;
        return S_OK;
    }

private:
    QFile &m_file;
    QByteArray m_head;
    bool m_notTar = false;
    bool m_writeFailed = false;
};

// Hands the single item to the probe stream and forwards progress and cancellation from Callbacks.
class UnpackCallback final : public ComObject<IArchiveExtractCallback>
{
public:
    UnpackCallback(TarProbeStream *stream, const Callbacks &callbacks)
        : m_stream(stream), m_callbacks(callbacks)
    {}

    // The decoder's verdict on the stream (kOpOk when it ended cleanly).
    std::int32_t result() const { return m_result; }

    HRESULT SetTotal(std::uint64_t total) override
    {
        m_total = total;
        return reportProgress(m_callbacks, 0, m_total);
    }
    HRESULT SetCompleted(const std::uint64_t *completeValue) override
    {
        return reportProgress(m_callbacks, completeValue ? *completeValue : 0, m_total);
    }
    HRESULT GetStream(std::uint32_t, ISequentialOutStream **outStream,
                      std::int32_t askExtractMode) override
    {
        if (!outStream)
            return E_INVALIDARG;
        *outStream = nullptr;
        if (m_callbacks.cancelled())
            return E_ABORT;
        if (askExtractMode == kAskExtract) {
            // The library releases the stream it is given, so a reference is added first; other
            // modes get a null stream.
            m_stream->AddRef();
            *outStream = m_stream;
        }
        return S_OK;
    }
    HRESULT PrepareOperation(std::int32_t) override { return S_OK; }
    HRESULT SetOperationResult(std::int32_t opRes) override
    {
        // Keeps the first result that is not kOpOk, so a later OK cannot hide an error.
        if (m_result == kOpOk)
            m_result = opRes;
        return S_OK;
    }

private:
    TarProbeStream *m_stream;
    const Callbacks &m_callbacks;
    std::uint64_t m_total = 0;
    std::int32_t m_result = kOpOk;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::InArchive", text);
}

} // namespace

bool isTarCompressor(const FormatInfo &format)
{
    const QString name = format.name.toLower();
    return name == QLatin1String("gzip") || name == QLatin1String("bzip2") ||
           name == QLatin1String("xz") || name == QLatin1String("zstd") ||
           name == QLatin1String("z");
}

bool looksLikeTarHeader(const QByteArray &block)
{
    if (block.size() < kTarBlock)
        return false;
    // Offset 257 holds the ustar magic; headers without it pass when their checksum matches.
    return block.mid(257, 5) == "ustar" || tarChecksumMatches(block.constData());
}

QString compressedTarWriteRefusal(const InArchive &archive)
{
    const QString compressor = archive.packedIn() ? archive.packedIn()->name : QString();
    return tr("The archive was not written: %1 is a tar compressed with %2 and can only be read.")
        .arg(QFileInfo(archive.path()).fileName(), compressor);
}

std::unique_ptr<InArchive> InArchive::openInnerTar(std::unique_ptr<InArchive> outer,
                                                   const Callbacks &callbacks, Status *status)
{
    Status local;
    Status &st = status ? *status : local;
    st = Status::success();
    // Only a known compressor with exactly one item can hold a tar; anything else comes back
    // untouched with success.
    if (!outer || !isTarCompressor(outer->format()) || outer->itemCount() != 1)
        return outer;
    const Library &library = outer->library();
    const FormatInfo *tar = library.formatByName(QStringLiteral("tar"));
    if (!tar)
        return outer;

    // QTemporaryFile deletes its file when destroyed, so each early return below leaves nothing on
    // disk.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/brindlecap-XXXXXX.tar"));
    if (!file.open())
        return outer;
    auto stream = makeCom<TarProbeStream>(file);
    auto callback = makeCom<UnpackCallback>(stream.get(), callbacks);
    const std::uint32_t first = 0;
    // Extracts item 0 only, with test mode off, so the bytes reach the probe stream.
    const HRESULT hr = outer->m_archive->Extract(&first, 1, 0, callback.get());
    if (callbacks.cancelled()) {
        st = Status::failure(Error::Cancelled, tr("Cancelled."));
        return nullptr;
    }
    // Not a tar, or no room to unpack it: the compressed file shows its one stream as before.
    if (stream->notTar() || stream->writeFailed() || !file.flush())
        return outer;
    // A stream that breaks off still holds the entries before the break.
    const bool cut = hr != S_OK || callback->result() != kOpOk;

    // A separate status keeps a failed tar open from failing the whole open; only cancellation is
    // passed up.
    Status tarStatus;
    std::unique_ptr<InArchive> inner =
        openFormats(library, file.fileName(), {tar}, callbacks, tarStatus, std::nullopt, true);
    if (!inner) {
        if (tarStatus.error == Error::Cancelled) {
            st = tarStatus;
            return nullptr;
        }
        return outer;
    }
    // The tar handler holds its own descriptor: the name can go now.
    file.remove();
    // The tree shows under the compressed file's name, and m_packedIn names the compressor for
    // compressedTarWriteRefusal.
    inner->m_path = outer->m_path;
    inner->m_packedIn = &outer->format();
    inner->m_damaged = inner->m_damaged || cut || outer->m_damaged;
    return inner;
}

} // namespace bc::sevenzip
