// LZMA2 packing through 7-Zip's own encoder in the 7z.so the program already
// uses: for the same size it packs about twice as fast as liblzma, and its raw
// LZMA2 (and x86 branch filter) output is what liblzma decodes, so the format
// does not change. Without a usable 7z.so the caller packs with liblzma.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arc {

class SevenZipLzma2
{
public:
    // The library, loaded on first use; nullptr when no usable 7z.so is found
    // or ARC_LZMA_ENCODER=liblzma asks for liblzma.
    static const SevenZipLzma2 *instance();

    // Packs `n` bytes with the encoder settings of 7-Zip's `level` (1..9) and a
    // dictionary of `dictionary` bytes, behind the x86 branch filter when `x86`.
    // False when the result would not fit in `room` bytes or the coder fails.
    bool encode(int level, std::uint32_t dictionary, bool x86, const std::uint8_t *in,
                std::size_t n, std::uint8_t *out, std::size_t room, std::size_t &outSize) const;

private:
    SevenZipLzma2() = default;
    bool load();

    using CreateEncoderFn = std::int32_t (*)(std::uint32_t index, const void *iid, void **out);
    CreateEncoderFn m_createEncoder = nullptr;
    std::uint32_t m_lzma2Index = 0;
    std::uint32_t m_x86Index = 0;
};

} // namespace arc
