/*
 * Reads a zip's central directory straight from the file, without the library, to get each entry's
 * stored name bytes, UTF-8 flag, CRC and sizes. findDirectory finds the end record near the file's
 * tail, follows the zip64 locator when a field is saturated, and moves offsets past any data
 * placed before the archive. readZipRawNames then reads the entries one after another, never past
 * the directory's stated size, and applyExtras fills in zip64 sizes and Info-ZIP Unicode names.
 * Any inconsistency gives nullopt instead of a partial list.
 */
#include "core/engine/sevenzip/zip_raw_names.h"

#include <QFile>
#include <zlib.h>

namespace bc::sevenzip {

namespace {

constexpr qint64 kEndRecordSize = 22;
// The comment length is a 16-bit field, so the end record lies at most this far before the fixed
// part's end.
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr qint64 kEntryHeaderSize = 46;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;

// Little-endian; the unsigned char casts keep bytes of 0x80 and above from sign-extending.
std::uint16_t get16(const char *p)
{
    return std::uint16_t(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

std::uint32_t get32(const char *p)
{
    return std::uint32_t(get16(p)) | std::uint32_t(get16(p + 2)) << 16;
}

std::uint64_t get64(const char *p)
{
    return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32;
}

bool readAt(QFile &file, qint64 offset, qint64 size, QByteArray *out)
{
    // Comparing size with file.size() - offset avoids overflowing offset + size.
    if (offset < 0 || size < 0 || offset > file.size() || size > file.size() - offset ||
        !file.seek(offset))
        return false;
    *out = file.read(size);
    return out->size() == size;
}

struct Directory
{
    std::uint64_t entries = 0;
    qint64 offset = 0; // where the first entry starts in the file
    qint64 size = 0;
};

// The end record, and the zip64 one when the counts overflowed.
std::optional<Directory> findDirectory(QFile &file)
{
    const qint64 fileSize = file.size();
    // Files shorter than the largest possible tail are read whole.
    const qint64 tailSize = std::min(fileSize, kEndRecordSize + kMaxCommentSize);
    QByteArray tail;
    if (tailSize < kEndRecordSize || !readAt(file, fileSize - tailSize, tailSize, &tail))
        return std::nullopt;
    qint64 at = -1;
    // Scans backward so the last match wins; the comment length at +20 must reach exactly the
    // file's end. For a 100-byte file with no comment, only i = 78 passes, since 78 + 22 + 0 =
    // 100.
    for (qint64 i = tailSize - kEndRecordSize; i >= 0; --i) {
        const char *p = tail.constData() + i;
        if (get32(p) == 0x06054b50 && i + kEndRecordSize + get16(p + 20) == tailSize) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return std::nullopt;
    const char *e = tail.constData() + at;
    const qint64 endRecord = fileSize - tailSize + at;
    // A nonzero disk number, or entries on this disk differing from the total, means a multi-disk
    // archive.
    if (get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != get16(e + 10))
        return std::nullopt; // spans disks
    Directory dir{get16(e + 10), qint64(get32(e + 16)), qint64(get32(e + 12))};
    qint64 directoryEnd = endRecord;
    // A field at its 16- or 32-bit maximum means the real value is in the zip64 end record.
    if (dir.entries == 0xFFFF || get32(e + 16) == 0xFFFFFFFF || get32(e + 12) == 0xFFFFFFFF) {
        QByteArray locator, record;
        // The locator sits right before the end record; its +8 holds the zip64 record's offset.
        if (!readAt(file, endRecord - kZip64LocatorSize, kZip64LocatorSize, &locator) ||
            get32(locator.constData()) != 0x07064b50)
            return std::nullopt;
        const std::uint64_t recordOffset = get64(locator.constData() + 8);
        if (recordOffset > std::uint64_t(fileSize) ||
            !readAt(file, qint64(recordOffset), kZip64EndSize, &record) ||
            get32(record.constData()) != 0x06064b50)
            return std::nullopt;
        const char *r = record.constData();
        // Disk and total entry counts must agree, and size (+40) and offset (+48) must fit within
        // the file.
        if (get64(r + 24) != get64(r + 32) || get64(r + 40) > std::uint64_t(fileSize) ||
            get64(r + 48) > std::uint64_t(fileSize))
            return std::nullopt;
        dir = {get64(r + 32), qint64(get64(r + 48)), qint64(get64(r + 40))};
        directoryEnd = qint64(recordOffset);
    }
    // Data before the archive (a self-extracting stub) shifts every offset alike.
    const qint64 shift = directoryEnd - dir.size - dir.offset;
    if (dir.size < 0 || dir.offset < 0 || shift < 0 || dir.size > directoryEnd)
        return std::nullopt;
    // For a directory ending at 1100 with size 100 and stored offset 900, shift is 100 and the
    // entries start at 1000.
    dir.offset += shift;
    // Each entry takes at least 46 bytes, so a 460-byte directory can hold at most 10; this bounds
    // the loop before any entry is read.
    if (dir.entries > std::uint64_t(dir.size / kEntryHeaderSize))
        return std::nullopt; // more entries than the directory has room for
    return dir;
}

// Sizes stored as 0xFFFFFFFF live in the zip64 extra field, in this order.
void applyExtras(const QByteArray &extra, const QByteArray &rawName, ZipRawName *entry,
                 bool sizeInZip64, bool packedInZip64)
{
    qsizetype i = 0;
    while (i + 4 <= extra.size()) {
        const std::uint16_t id = get16(extra.constData() + i);
        const std::uint16_t length = get16(extra.constData() + i + 2);
        // A field longer than the remaining bytes ends parsing, keeping what was already applied.
        if (i + 4 + length > extra.size())
            break;
        const char *data = extra.constData() + i + 4;
        if (id == 0x0001) {
            int used = 0;
            // Only saturated sizes take a slot in the field, size before packed size.
            if (sizeInZip64 && used + 8 <= length) {
                entry->size = get64(data + used);
                used += 8;
            }
            if (packedInZip64 && used + 8 <= length)
                entry->packedSize = get64(data + used);
        } else if (id == 0x7075 && length >= 5 && data[0] == 1) {
            // Info-ZIP Unicode path: valid only while it belongs to this very name.
            const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(rawName.constData()),
                                    uInt(rawName.size()));
            // The version byte must be 1 and the stored CRC must match the raw name, or the
            // Unicode path is ignored.
            if (get32(data + 1) == std::uint32_t(crc)) {
                entry->name = QByteArray(data + 5, length - 5);
                entry->utf8 = true;
            }
        }
        i += 4 + length;
    }
}

} // namespace

std::optional<QList<ZipRawName>> readZipRawNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Directory> dir = findDirectory(file);
    if (!dir)
        return std::nullopt;
    // Entries follow one another: one seek, then reads through the file's buffer.
    if (!file.seek(dir->offset))
        return std::nullopt;
    QList<ZipRawName> result;
    qint64 left = dir->size;
    // Every read is counted against the directory size, so a wrong length field fails instead of
    // reading into other data.
    const auto take = [&file, &left](qint64 size, QByteArray *out) {
        if (size > left)
            return false;
        *out = file.read(size);
        left -= size;
        return out->size() == size;
    };
    QByteArray header, name, extra, comment;
    for (std::uint64_t n = 0; n < dir->entries; ++n) {
        if (!take(kEntryHeaderSize, &header))
            return std::nullopt;
        const char *h = header.constData();
        if (get32(h) != 0x02014b50)
            return std::nullopt;
        // Name, extra and comment lengths sit at +28, +30 and +32; the comment is read only to
        // step over it.
        if (!take(get16(h + 28), &name) || !take(get16(h + 30), &extra) ||
            !take(get16(h + 32), &comment))
            return std::nullopt;
        ZipRawName entry;
        entry.name = name;
        entry.utf8 = (get16(h + 8) & 0x0800) != 0;
        entry.crc = get32(h + 16);
        entry.packedSize = get32(h + 20);
        entry.size = get32(h + 24);
        // A stored size of 0xFFFFFFFF marks a value held in the zip64 extra field.
        applyExtras(extra, name, &entry, entry.size == 0xFFFFFFFF, entry.packedSize == 0xFFFFFFFF);
        result.append(entry);
    }
    return result;
}

} // namespace bc::sevenzip
