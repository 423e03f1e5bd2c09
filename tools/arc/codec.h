// Block compression: zstd for the quick levels, LZMA2 for the strong ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.h"

namespace arc {

enum class Method : std::uint8_t
{
    Stored = 0,
    Zstd = 1,
    Lzma2 = 2,
    Zeros = 3,
    // LZMA2 behind the x86 branch filter: calls and jumps turned into absolute
    // addresses, which repeat, for blocks that hold x86 programs or libraries.
    Lzma2X86 = 4,
    Last = Lzma2X86
};

struct Level
{
    int number = 3; // 0..5; 6 stands for -mx
    Method method = Method::Zstd;
    int preset = 9;        // zstd level, or liblzma preset
    bool extreme = false;  // liblzma only
    int sevenZipLevel = 5; // LZMA2 through 7z.so: its level's settings
    std::uint32_t blockSize = 4u << 20;
};

inline constexpr std::uint32_t kMaxBlockRaw = 64u << 20;

Level levelFor(int number);

// Compresses `n` bytes into `out`, which has room for `n` bytes, and sets
// `outSize`; falls back to Stored (a copy) when that is no smaller.
Method compressBlock(const Level &level, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                     std::size_t &outSize);

// Decodes exactly `rawSize` bytes or throws CorruptArchive.
void decompressBlock(Method method, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                     std::size_t rawSize);

} // namespace arc
