/*
 * Converts the archive's fixed header and its directory between bytes and the Header and Directory
 * structures, checking every decoded field. decodeHeader checks magic, length, CRC, version and
 * flags, then reads the cipher layers and key-derivation settings when present; encodeHeader
 * writes the same fixed offsets and adds the CRC last. decodeDirectory reads entries in the field
 * order encodeDirectory writes, bounds each against the data area, then passes the whole list to
 * checkRuns, which verifies how entries share runs of blocks and clears endsRun on all but the
 * last entry of each run. packedBytes sums stored sizes, counting each shared run once.
 */
#include "format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <utility>

#include "block.h"
#include "codec.h"
#include "errors.h"
#include "names.h"

namespace arc {
namespace {

// Entries of one run must tile its raw content from 0 without gaps or
// overlaps; entries whose runs merely overlap share bytes, which is only
// made to multiply a small file into a huge listing and endless work.
void checkRuns(std::vector<Entry> &entries)
{
    // Entries without stored data (folders, empty files) belong to no run.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].packed != 0)
            order.push_back(i);
    // Sorting by offset, then packed, then start puts the entries of one run next to each other in
    // byte order, and the runs in file order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Entry &x = entries[a], &y = entries[b];
        return std::tie(x.offset, x.packed, x.start) < std::tie(y.offset, y.packed, y.start);
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        Entry &e = entries[order[k]];
        const Entry *prev = k > 0 ? &entries[order[k - 1]] : nullptr;
        // Two entries are in the same run only when both offset and packed length agree.
        const bool sameRun = prev && prev->offset == e.offset && prev->packed == e.packed;
        if (sameRun) {
            // In directory order too, so reading entries in turn walks each
            // run once.
            if (e.start != prev->start + prev->size || e.encrypted != prev->encrypted ||
                order[k] < order[k - 1])
                throw CorruptArchive("entries share their data");
            // Only the last entry of a run keeps endsRun; e.g. entries at start 0 size 10 and
            // start 10 size 20 in one run leave the first with endsRun false.
            entries[order[k - 1]].endsRun = false;
        } else {
            // A new run's first entry must begin at byte 0, and the run must start at or after the
            // end of the previous one; e.g. a run at offset 128 with packed 500 forces the next
            // run to begin at 628 or later.
            if (e.start != 0 || (prev && e.offset < prev->offset + prev->packed))
                throw CorruptArchive("entries share their data");
        }
    }
}

} // namespace

Header decodeHeader(const std::uint8_t *p, std::size_t n)
{
    // The magic is tested before the length, so a short non-archive file still gets NotArchive
    // rather than a corruption error.
    if (n < sizeof kMagic || std::memcmp(p, kMagic, sizeof kMagic) != 0)
        throw NotArchive();
    if (n < kHeaderSize)
        throw CorruptArchive("archive header is truncated");
    // The final four bytes hold the little-endian CRC of all bytes before them.
    if (crc32Of(p, kHeaderSize - 4) != getLE(p + kHeaderSize - 4, 4))
        throw CorruptArchive("archive header CRC mismatch");
    const auto version = static_cast<std::uint16_t>(getLE(p + 8, 2));
    if (version < kOldestFormatVersion || version > kFormatVersion)
        throw CorruptArchive("unsupported format version");
    Header h;
    h.version = version;
    const auto flags = static_cast<std::uint16_t>(getLE(p + 10, 2));
    // Any bit beyond the two known flags is rejected.
    if (flags & ~(kFlagDirEncrypted | kFlagCrypto))
        throw CorruptArchive("unknown archive flags");
    h.dirEncrypted = flags & kFlagDirEncrypted;
    h.hasCrypto = flags & kFlagCrypto;
    if (h.dirEncrypted && !h.hasCrypto)
        throw CorruptArchive("encrypted directory without encryption settings");
    h.dirOffset = getLE(p + 16, 8);
    h.dirLength = getLE(p + 24, 8);
    if (h.hasCrypto) {
        // Layers take four bytes each from offset 36: algorithm code, mode code, then key size in
        // bits.
        const std::uint8_t count = p[32];
        if (count == 0 || count > kMaxLayers)
            throw CorruptArchive("bad encryption settings");
        for (std::uint8_t i = 0; i < count; ++i) {
            const std::uint8_t *d = p + 36 + 4 * i;
            CipherLayer l;
            // Only codes 1 to 3 and 1 to 2 pass, so the casts below only ever see those codes.
            if (d[0] < 1 || d[0] > 3 || d[1] < 1 || d[1] > 2)
                throw CorruptArchive("unknown cipher in archive header");
            l.algo = static_cast<CipherAlgo>(d[0]);
            l.mode = static_cast<CipherMode>(d[1]);
            l.keyBits = static_cast<std::uint16_t>(getLE(d + 2, 2));
            h.crypto.layers.push_back(l);
        }
        h.crypto.iterations = static_cast<std::uint32_t>(getLE(p + 52, 4));
        // More than arc ever writes only makes every password attempt slow.
        if (h.crypto.iterations == 0 || h.crypto.iterations > kMaxIterations)
            throw CorruptArchive("bad key-derivation parameters");
        std::memcpy(h.crypto.salt.data(), p + 56, kSaltSize);
        std::memcpy(h.crypto.check.data(), p + 72, kCheckSize);
    }
    return h;
}

Bytes encodeHeader(const Header &h)
{
    // Zero-filled, so reserved bytes and unused layer slots are written as zeros.
    Bytes b(kHeaderSize, 0);
    std::memcpy(b.data(), kMagic, sizeof kMagic);
    // Always the current version, whatever h.version holds, so re-encoding a version 1 header
    // marks it version 2.
    setLE(b.data() + 8, kFormatVersion, 2);
    setLE(b.data() + 10, (h.dirEncrypted ? kFlagDirEncrypted : 0) | (h.hasCrypto ? kFlagCrypto : 0),
          2);
    setLE(b.data() + 16, h.dirOffset, 8);
    setLE(b.data() + 24, h.dirLength, 8);
    if (h.hasCrypto) {
        b[32] = static_cast<std::uint8_t>(h.crypto.layers.size());
        // Stopping at kMaxLayers keeps the writes within the layer slots.
        for (std::size_t i = 0; i < h.crypto.layers.size() && i < kMaxLayers; ++i) {
            std::uint8_t *d = b.data() + 36 + 4 * i;
            d[0] = static_cast<std::uint8_t>(h.crypto.layers[i].algo);
            d[1] = static_cast<std::uint8_t>(h.crypto.layers[i].mode);
            setLE(d + 2, h.crypto.layers[i].keyBits, 2);
        }
        setLE(b.data() + 52, h.crypto.iterations, 4);
        std::memcpy(b.data() + 56, h.crypto.salt.data(), kSaltSize);
        std::memcpy(b.data() + 72, h.crypto.check.data(), kCheckSize);
    }
    // The CRC is computed last, over the first 124 bytes, so every field above is covered.
    setLE(b.data() + kHeaderSize - 4, crc32Of(b.data(), kHeaderSize - 4), 4);
    return b;
}

std::uint64_t packedBytes(const std::vector<const Entry *> &entries)
{
    // Entries of one run share its offset, so keying on offset counts each run once; e.g. two
    // entries in a 500-byte run at 128 and one 300-byte entry at 628 total 800.
    std::set<std::uint64_t> runs;
    std::uint64_t total = 0;
    for (const Entry *e : entries)
        if (e->packed != 0 && runs.insert(e->offset).second)
            total += e->packed;
    return total;
}

Bytes encodeDirectory(const Directory &d)
{
    Bytes b;
    // Field order must match decodeDirectory; start is always written, as version 2 stores it.
    putU32(b, static_cast<std::uint32_t>(d.entries.size()));
    for (const Entry &e : d.entries) {
        putU8(b, e.isDir ? 1 : 0);
        putU8(b, e.encrypted ? 1 : 0);
        putU16(b, static_cast<std::uint16_t>(e.name.size()));
        putBytes(b, e.name.data(), e.name.size());
        putU32(b, e.mode);
        putU64(b, static_cast<std::uint64_t>(e.mtime));
        putU32(b, e.mtimeNs);
        putU64(b, e.size);
        putU32(b, e.crc);
        putU64(b, e.offset);
        putU64(b, e.packed);
        putU64(b, e.start);
    }
    putU32(b, static_cast<std::uint32_t>(d.comment.size()));
    putBytes(b, d.comment.data(), d.comment.size());
    return b;
}

Directory decodeDirectory(const Bytes &raw, std::uint64_t dataEnd, std::uint16_t version)
{
    ByteReader r(raw.data(), raw.size());
    Directory d;
    const std::uint32_t count = r.u32();
    // Version 1 entries have no start field, so start stays 0.
    const bool runs = version >= 2;
    // The smallest entry, with a one-byte name, takes 57 bytes (49 without start), so a count the
    // remaining bytes cannot hold is rejected before reserve allocates for it; e.g. 570 bytes
    // allow at most 10 entries.
    if (count > r.remaining() / (runs ? kMinEntrySize : kMinEntrySizeV1))
        throw CorruptArchive("bad entry count");
    d.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        const std::uint8_t kind = r.u8();
        const std::uint8_t flags = r.u8();
        // Both bytes are booleans, so only 0 and 1 are valid.
        if (kind > 1 || flags > 1)
            throw CorruptArchive("bad entry kind");
        e.isDir = kind == 1;
        e.encrypted = flags == 1;
        e.name = r.str(r.u16());
        // Names are checked here, before anything can use them as paths.
        if (!isSafeArchiveName(e.name))
            throw CorruptArchive("unsafe name in archive");
        e.mode = r.u32();
        e.mtime = static_cast<std::int64_t>(r.u64());
        e.mtimeNs = r.u32();
        e.size = r.u64();
        e.crc = r.u32();
        e.offset = r.u64();
        e.packed = r.u64();
        if (runs)
            e.start = r.u64();
        // Nanoseconds must stay below one second.
        if (e.mtimeNs >= 1000000000u)
            throw CorruptArchive("bad time stamp");
        if (e.isDir && (e.size != 0 || e.packed != 0 || e.encrypted))
            throw CorruptArchive("bad folder entry");
        // Only non-empty entries have data, and an entry without data cannot begin inside a run.
        if ((e.size == 0 && e.packed != 0) || (e.packed == 0 && e.start != 0))
            throw CorruptArchive("bad entry size");
        // offset > dataEnd is tested first so that dataEnd - offset cannot wrap below zero.
        if (e.packed != 0 &&
            (e.offset < kHeaderSize || e.offset > dataEnd || e.packed > dataEnd - e.offset))
            throw CorruptArchive("entry data lies outside the archive");
        // Every block holds at most kMaxBlockRaw bytes and costs at least a
        // header and one byte, so a size or start out of proportion is a lie.
        const std::uint64_t blocks = e.packed / (kBlockHeadSize + 1);
        // Saturates at UINT64_MAX instead of overflowing the multiplication.
        const std::uint64_t capacity = blocks > UINT64_MAX / kMaxBlockRaw
                                           ? UINT64_MAX
                                           : blocks * static_cast<std::uint64_t>(kMaxBlockRaw);
        // size is already at most capacity here, so capacity - size cannot wrap, and the test
        // means start + size > capacity without computing that sum.
        if (e.size > capacity || e.start > capacity - e.size)
            throw CorruptArchive("entry size does not fit its data");
        d.entries.push_back(std::move(e));
    }
    d.comment = r.str(r.u32());
    if (!r.atEnd())
        throw CorruptArchive("directory has trailing bytes");
    // Runs can be checked only once every entry is known.
    checkRuns(d.entries);
    return d;
}

} // namespace arc
