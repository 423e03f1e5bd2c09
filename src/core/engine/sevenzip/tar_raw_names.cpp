/*
 * Walks a tar file header by header to recover each entry's name as the bytes stored, without the
 * library. Each 512-byte header must pass its checksum, and its size must fit in what remains of
 * the file. A GNU 'L' block or a pax 'x' block sets a pending name that the next ordinary entry
 * takes and then clears. Any inconsistency makes the whole result nullopt rather than a partial
 * list.
 */
#include "core/engine/sevenzip/tar_raw_names.h"

#include "core/engine/sevenzip/tar_header.h"

#include <QFile>

namespace bc::sevenzip {

namespace {

constexpr qint64 kBlock = kTarBlockSize;
// A GNU long name or pax header larger than this is no name anyone wrote.
constexpr qint64 kMaxMetaSize = 64 * 1024;

// The field ends at its first NUL or at width bytes, whichever comes first.
QByteArray text(const char *field, int width)
{
    return QByteArray(field, qsizetype(qstrnlen(field, uint(width))));
}

// The "path" record of a pax header, when there is one.
std::optional<QByteArray> paxPath(const QByteArray &data)
{
    std::optional<QByteArray> path;
    qsizetype at = 0;
    while (at < data.size()) {
        const qsizetype blank = data.indexOf(' ', at);
        if (blank < 0)
            break;
        bool ok = false;
        const qsizetype length = data.mid(at, blank - at).toLongLong(&ok);
        // A malformed length ends the scan but keeps any path already found.
        if (!ok || length <= blank - at + 1 || at + length > data.size())
            break;
        // The slice drops the blank and the newline: for "21 path=dir/file.txt\n", blank - at is
        // 2, so 21 - 2 - 2 = 17 bytes give "path=dir/file.txt".
        const QByteArray record = data.mid(blank + 1, length - (blank - at) - 2);
        // If several path records appear, the last one wins.
        if (record.startsWith("path="))
            path = record.mid(5);
        at += length;
    }
    return path;
}

} // namespace

std::optional<QList<ZipRawName>> readTarRawNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    QList<ZipRawName> result;
    std::optional<QByteArray> longName;
    std::optional<QByteArray> paxName;
    qint64 at = 0;
    while (at + kBlock <= fileSize) {
        if (!file.seek(at))
            return std::nullopt;
        const QByteArray header = file.read(kBlock);
        if (header.size() != kBlock)
            return std::nullopt;
        // The first all-zero block ends the walk; anything after it is not read.
        if (header.count('\0') == kBlock)
            break; // end of archive
        if (!tarChecksumMatches(header.constData()))
            return std::nullopt;
        const char *h = header.constData();
        const std::optional<std::uint64_t> size = tarNumber(h + 124, 12);
        const char type = h[156];
        // The size is checked against the bytes left after this header, so a corrupt size cannot
        // send the walk past the end.
        if (!size || *size > std::uint64_t(fileSize - at - kBlock))
            return std::nullopt;
        const qint64 dataSize = qint64(*size);
        // Data is padded to whole blocks: a size of 700 rounds up to 1024, so next = at + 512 +
        // 1024.
        const qint64 next = at + kBlock + (dataSize + kBlock - 1) / kBlock * kBlock;
        if (type == 'L' || type == 'x') {
            if (dataSize > kMaxMetaSize)
                return std::nullopt;
            // The read continues right after the header just read, which is where the data starts.
            const QByteArray data = file.read(dataSize);
            if (data.size() != dataSize)
                return std::nullopt;
            if (type == 'L')
                longName = text(data.constData(), int(data.size()));
            else if (const auto p = paxPath(data))
                paxName = *p;
        } else if (type == 'g' || type == 'K') {
            // Global pax records and long link names name no entry.
        } else {
            ZipRawName entry;
            if (paxName) {
                entry.name = *paxName;
                entry.utf8 = true;
            } else if (longName) {
                entry.name = *longName;
            } else {
                entry.name = text(h, 100);
                // The ustar prefix (155 bytes at offset 345) goes before the name only when the
                // magic at 257 says ustar.
                if (header.mid(257, 5) == "ustar" && h[345] != 0)
                    entry.name = text(h + 345, 155) + '/' + entry.name;
            }
            // Links and folders carry no data whatever their size field says.
            entry.sizeKnown = type == '0' || type == '\0' || type == '7';
            // Types '0', NUL and '7' are the only ones whose size is reported.
            entry.size = entry.sizeKnown ? *size : 0;
            result.append(entry);
            // Pending long and pax names apply to one entry only.
            longName.reset();
            paxName.reset();
        }
        at = next;
    }
    return result;
}

} // namespace bc::sevenzip
