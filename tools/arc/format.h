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
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::uint16_t kFlagDirEncrypted = 1;
inline constexpr std::uint16_t kFlagCrypto = 2;
inline constexpr std::uint32_t kMaxDirRaw = 256u << 20;
inline constexpr std::size_t kMinEntrySize = 49;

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
    std::uint64_t offset = 0;
    std::uint64_t packed = 0;
};

struct Header
{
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

Bytes encodeDirectory(const Directory &d);
// Checks every entry against the data area [kHeaderSize, dataEnd).
Directory decodeDirectory(const Bytes &raw, std::uint64_t dataEnd);

} // namespace arc
