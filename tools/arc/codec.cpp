#include "codec.h"
#include "sevenzip_lzma2.h"

#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "errors.h"

namespace arc {
namespace {

struct CCtxFree
{
    void operator()(ZSTD_CCtx *c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree
{
    void operator()(ZSTD_DCtx *c) const { ZSTD_freeDCtx(c); }
};

// One context per worker thread: creating them per block costs more than
// compressing a small block.
ZSTD_CCtx *threadCCtx()
{
    thread_local std::unique_ptr<ZSTD_CCtx, CCtxFree> ctx(ZSTD_createCCtx());
    return ctx.get();
}

ZSTD_DCtx *threadDCtx()
{
    thread_local std::unique_ptr<ZSTD_DCtx, DCtxFree> ctx(ZSTD_createDCtx());
    return ctx.get();
}

// The dictionary never needs to exceed the block, and the decoder derives the
// same size from the block's raw size, so nothing extra is stored.
std::uint32_t dictionaryFor(std::size_t rawSize)
{
    std::uint32_t d = 4096;
    while (d < rawSize && d < kMaxBlockRaw)
        d <<= 1;
    return d;
}

struct LzmaStream
{
    lzma_stream s = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&s); }
};

// Setting up an encoder allocates its match finder (hundreds of MiB at -mx)
// and a decoder its dictionary; liblzma keeps them when the same stream is set
// up again with the same sizes, so each worker keeps one of each.
lzma_stream *threadEncoder()
{
    thread_local LzmaStream s;
    return &s.s;
}

lzma_stream *threadDecoder()
{
    thread_local LzmaStream s;
    return &s.s;
}

// Runs a raw LZMA2 coder over the whole input; false when the output does not
// fit or the coder fails.
bool runLzma(lzma_stream *s, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
             std::size_t room, std::size_t &outSize)
{
    s->next_in = in;
    s->avail_in = n;
    s->next_out = out;
    s->avail_out = room;
    for (;;) {
        const lzma_ret r = lzma_code(s, LZMA_FINISH);
        if (r == LZMA_STREAM_END)
            break;
        if (r != LZMA_OK || s->avail_out == 0)
            return false;
    }
    outSize = room - s->avail_out;
    return s->avail_in == 0;
}

// Whether the block holds the start of an x86 or x86-64 ELF file: its code then
// compresses better behind the branch filter, which leaves text alone (it only
// touches bytes E8 and E9, which ASCII never has).
bool holdsX86Program(const std::uint8_t *in, std::size_t n)
{
    static constexpr std::uint8_t kMagic[4] = {0x7f, 'E', 'L', 'F'};
    constexpr std::size_t kMachineAt = 18; // e_machine, little-endian in these files
    const std::uint8_t *end = in + n;
    for (const std::uint8_t *p = in; end - p > std::ptrdiff_t(kMachineAt + 2);) {
        p = static_cast<const std::uint8_t *>(std::memchr(p, kMagic[0], std::size_t(end - p)));
        if (!p || end - p <= std::ptrdiff_t(kMachineAt + 2))
            return false;
        const bool little = p[5] == 1;
        const unsigned machine = unsigned(p[kMachineAt]) | unsigned(p[kMachineAt + 1]) << 8;
        if (std::memcmp(p, kMagic, 4) == 0 && little && (machine == 0x3e || machine == 0x03))
            return true;
        ++p;
    }
    return false;
}

// The raw filter chain of an LZMA2 method; `opt` outlives the chain.
void lzmaFilters(Method method, lzma_options_lzma *opt, lzma_filter (&filters)[3])
{
    std::size_t i = 0;
    if (method == Method::Lzma2X86)
        filters[i++] = {LZMA_FILTER_X86, nullptr};
    filters[i++] = {LZMA_FILTER_LZMA2, opt};
    filters[i] = {LZMA_VLI_UNKNOWN, nullptr};
}

bool lzmaEncode(const Level &level, Method method, const std::uint8_t *in, std::size_t n,
                std::uint8_t *out, std::size_t &outSize)
{
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, static_cast<std::uint32_t>(level.preset) |
                                   (level.extreme ? LZMA_PRESET_EXTREME : 0)) != 0)
        throw Error("LZMA preset failed");
    // One dictionary size per level, so the worker's match finder is reused;
    // a dictionary larger than the block changes nothing in the output, and
    // the decoder's, derived from the raw size, still covers every distance.
    opt.dict_size = std::min(opt.dict_size, dictionaryFor(level.blockSize));
    lzma_filter filters[3];
    lzmaFilters(method, &opt, filters);
    lzma_stream *s = threadEncoder();
    if (lzma_raw_encoder(s, filters) != LZMA_OK)
        throw Error("LZMA encoder failed to start (out of memory?)");
    std::size_t size = 0;
    if (!runLzma(s, in, n, out, n, size) || size >= n)
        return false;
    outSize = size;
    return true;
}

void lzmaDecode(Method method, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                std::size_t rawSize)
{
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    opt.dict_size = dictionaryFor(rawSize);
    lzma_filter filters[3];
    lzmaFilters(method, &opt, filters);
    lzma_stream *s = threadDecoder();
    if (lzma_raw_decoder(s, filters) != LZMA_OK)
        throw Error("LZMA decoder failed to start (out of memory?)");
    std::size_t size = 0;
    // Raw LZMA2 has an end marker, so STREAM_END means all input is one block.
    s->next_in = in;
    s->avail_in = n;
    s->next_out = out;
    s->avail_out = rawSize;
    lzma_ret r = LZMA_OK;
    while (r == LZMA_OK && (s->avail_out > 0 || s->avail_in > 0)) {
        const std::size_t before = s->avail_in + s->avail_out;
        r = lzma_code(s, LZMA_FINISH);
        if (r == LZMA_OK && s->avail_in + s->avail_out == before)
            break; // no progress: input or output ran out
    }
    size = rawSize - s->avail_out;
    if (r != LZMA_STREAM_END || s->avail_in != 0 || size != rawSize)
        throw CorruptArchive("data error in compressed block");
}

} // namespace

Level levelFor(int number)
{
    Level l;
    l.number = number;
    switch (number) {
    case 0:
        l.method = Method::Stored;
        l.blockSize = 4u << 20;
        break;
    case 1:
        l.method = Method::Zstd, l.preset = 1, l.blockSize = 4u << 20;
        break;
    case 2:
        l.method = Method::Zstd, l.preset = 4, l.blockSize = 4u << 20;
        break;
    case 3:
        l.method = Method::Zstd, l.preset = 9, l.blockSize = 8u << 20;
        break;
    case 4:
        l.method = Method::Lzma2, l.preset = 6, l.blockSize = 8u << 20;
        l.sevenZipLevel = 5;
        break;
    case 5:
        l.method = Method::Lzma2, l.preset = 8, l.blockSize = 16u << 20;
        l.sevenZipLevel = 7;
        break;
    default:
        l.number = 6;
        l.method = Method::Lzma2, l.preset = 9, l.extreme = true, l.blockSize = 32u << 20;
        l.sevenZipLevel = 9;
        break;
    }
    return l;
}

Method compressBlock(const Level &level, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                     std::size_t &outSize)
{
    outSize = 0;
    if (n > 0 && in[0] == 0 && std::memcmp(in, in + 1, n - 1) == 0)
        return Method::Zeros; // holes of sparse files and other runs of zeros
    if (level.method == Method::Zstd && n > 0) {
        ZSTD_CCtx *c = threadCCtx();
        ZSTD_CCtx_reset(c, ZSTD_reset_session_and_parameters);
        ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, level.preset);
        ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 0);
        ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 0);
        const std::size_t r = ZSTD_compress2(c, out, n, in, n);
        if (!ZSTD_isError(r) && r < n) {
            outSize = r;
            return Method::Zstd;
        }
    } else if (level.method == Method::Lzma2 && n > 0) {
        const Method method = holdsX86Program(in, n) ? Method::Lzma2X86 : Method::Lzma2;
        if (const SevenZipLzma2 *sevenZip = SevenZipLzma2::instance()) {
            // The dictionary stays within what the decoder derives from the raw size.
            const std::uint32_t dictionary = dictionaryFor(level.blockSize);
            std::size_t size = 0;
            if (sevenZip->encode(level.sevenZipLevel, dictionary, method == Method::Lzma2X86, in, n,
                                 out, n, size) &&
                size < n) {
                outSize = size;
                return method;
            }
        } else if (lzmaEncode(level, method, in, n, out, outSize)) {
            return method;
        }
    }
    if (n > 0)
        std::memcpy(out, in, n);
    outSize = n;
    return Method::Stored;
}

void decompressBlock(Method method, const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                     std::size_t rawSize)
{
    switch (method) {
    case Method::Stored:
        if (n != rawSize)
            throw CorruptArchive("stored block has the wrong size");
        if (n > 0)
            std::memcpy(out, in, n);
        return;
    case Method::Zeros:
        if (n != 0)
            throw CorruptArchive("bad block of zeros");
        std::memset(out, 0, rawSize);
        return;
    case Method::Zstd: {
        const std::size_t r = ZSTD_decompressDCtx(threadDCtx(), out, rawSize, in, n);
        if (ZSTD_isError(r) || r != rawSize)
            throw CorruptArchive("data error in compressed block");
        return;
    }
    case Method::Lzma2:
    case Method::Lzma2X86:
        lzmaDecode(method, in, n, out, rawSize);
        return;
    }
    throw CorruptArchive("unknown compression method");
}

} // namespace arc
