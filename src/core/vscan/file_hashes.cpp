/*
 * Computes the chosen digests of a file in one pass over 1 MiB blocks, feeding each block only to
 * the digests that the HashChoice selects.
 */
#include "core/vscan/file_hashes.h"

#include "core/vscan/regular_file.h"

#include <QCryptographicHash>
#include <QFile>

#include <zlib.h>

namespace bc::vscan {

namespace {
constexpr qint64 kBlock = 1024 * 1024;
}

std::optional<FileHashes> hashFile(const QString &path, const HashChoice &choice,
                                   const std::atomic<bool> *abort)
{
    QFile file(path);
    if (!openRegularFile(file))
        return std::nullopt;
    QCryptographicHash md5(QCryptographicHash::Md5);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    // crc32 with a null buffer returns the starting value of the CRC.
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        // Checked before each block, so an abort is noticed after at most one more 1 MiB read.
        if (abort && abort->load())
            return std::nullopt;
        const qint64 n = file.read(block.data(), kBlock);
        // A read error discards everything hashed so far.
        if (n < 0)
            return std::nullopt;
        // End of file; an empty file breaks here at once and gets the digests of empty input.
        if (n == 0)
            break;
        const QByteArrayView view(block.constData(), n);
        if (choice.md5)
            md5.addData(view);
        if (choice.sha1)
            sha1.addData(view);
        if (choice.sha256)
            sha256.addData(view);
        if (choice.crc32)
            crc = crc32(crc, reinterpret_cast<const Bytef *>(view.data()), uInt(n));
    }
    FileHashes h;
    if (choice.md5)
        h.md5 = QString::fromLatin1(md5.result().toHex());
    if (choice.sha1)
        h.sha1 = QString::fromLatin1(sha1.result().toHex());
    if (choice.sha256)
        h.sha256 = QString::fromLatin1(sha256.result().toHex());
    if (choice.crc32)
        h.crc32 = QString::number(quint32(crc));
    return h;
}

} // namespace bc::vscan
