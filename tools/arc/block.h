// One stored block: a 16-byte header, for encrypted blocks a nonce and a MAC,
// then the (compressed, possibly encrypted) payload.
#pragma once

#include <cstdint>

#include "bytes.h"
#include "codec.h"
#include "crypto.h"

namespace arc {

inline constexpr std::size_t kBlockHeadSize = 16;
inline constexpr std::size_t kBlockCryptoSize = kNonceSize + kMacSize;
inline constexpr std::uint8_t kEncryptedFlag = 0x80;

struct BlockHead
{
    Method method = Method::Stored;
    bool encrypted = false;
    std::uint32_t rawSize = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t crc = 0;

    std::size_t extraSize() const { return encrypted ? kBlockCryptoSize : 0; }
    std::uint64_t totalSize() const { return kBlockHeadSize + extraSize() + storedSize; }
};

// Validates the fixed part; `maxRaw` bounds what a reader will allocate.
BlockHead parseBlockHead(const std::uint8_t *p, std::uint32_t maxRaw);

// Compresses and, with keys, encrypts one block of raw data into `out`
// (whose memory is reused).
void makeBlock(const Level &level, const std::uint8_t *raw, std::size_t n, const Keys *keys,
               Bytes &out);
Bytes makeBlock(const Level &level, const std::uint8_t *raw, std::size_t n, const Keys *keys);

// `block` holds a whole stored block (head, crypto part, payload); the payload
// is decrypted in place. The raw data goes to `raw` (whose memory is reused).
// Wrong keys or damage throw.
void openBlock(Bytes &block, std::uint32_t maxRaw, const Keys *keys, Bytes &raw);
Bytes openBlock(Bytes &block, std::uint32_t maxRaw, const Keys *keys);

std::uint32_t crc32Of(const std::uint8_t *p, std::size_t n, std::uint32_t start = 0);
// The CRC after `n` more zero bytes, without touching them.
std::uint32_t crc32OfZeros(std::uint64_t n, std::uint32_t start);
// A block of `n` zeros, written without compressing anything.
Bytes makeZeroBlock(std::uint32_t n);

} // namespace arc
