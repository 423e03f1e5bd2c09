// The .arc container: fixed header, data blocks, directory block.
// docs/arc-format.md describes every byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "crypto.h"

namespace arc {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::uint8_t kMagic[8] = {0x89, 'B', 'C', 'A', 'R', 'C', 0x1a, 0x0a};
// Version 2 lets several entries share one run of blocks (small files packed
// together); version 1 archives are read as before.
inline constexpr std::uint16_t kFormatVersion = 2;
inline constexpr std::uint16_t kOldestFormatVersion = 1;
inline constexpr std::uint16_t kFlagDirEncrypted = 1;
inline constexpr std::uint16_t kFlagCrypto = 2;
inline constexpr std::uint32_t kMaxDirRaw = 256u << 20;
inline constexpr std::size_t kMinEntrySizeV1 = 49;
inline constexpr std::size_t kMinEntrySize = 57;

struct Entry
{
    std::string name;
    bool isDir = false;
    bool encrypted = false;
    std::uint32_t mode = 0644;
    std::int64_t mtime = 0;
    std::uint32_t mtimeNs = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // The entry's data is bytes [start, start + size) of the raw content of
    // the blocks in [offset, offset + packed) (its run), which other entries
    // may share; each byte of a run belongs to exactly one entry.
    std::uint64_t offset = 0;
    std::uint64_t packed = 0;
    std::uint64_t start = 0;
    // Not stored: the entry holds the last bytes of its run, so the run must
    // end exactly where the entry does.
    bool endsRun = true;
};

struct Header
{
    std::uint16_t version = kFormatVersion;
    bool dirEncrypted = false;
    bool hasCrypto = false;
    CryptoParams crypto;
    std::uint64_t dirOffset = 0;
    std::uint64_t dirLength = 0;
};

struct Directory
{
    std::vector<Entry> entries;
    std::string comment;
};

// Throws NotArchive without the magic, CorruptArchive on any bad field.
Header decodeHeader(const std::uint8_t *p, std::size_t n);
Bytes encodeHeader(const Header &h);

// The stored bytes of the entries' data, each shared run counted once.
std::uint64_t packedBytes(const std::vector<const Entry *> &entries);

// Always in the current version.
Bytes encodeDirectory(const Directory &d);
// Checks every entry against the data area [kHeaderSize, dataEnd).
Directory decodeDirectory(const Bytes &raw, std::uint64_t dataEnd,
                          std::uint16_t version = kFormatVersion);

} // namespace arc
