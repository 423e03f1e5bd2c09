/*
 * Builds and opens single stored blocks. Each block is a 16-byte head (method with an encryption
 * bit, raw size, stored size, CRC), then a nonce and MAC when encrypted, then the payload.
 * makeBlock compresses into room left behind the head, then fills the head in, encrypting and
 * MACing the payload when keys are given. openBlock reverses the steps in a fixed order: it checks
 * the head and length, then the CRC, then the MAC, then decrypts in place and decompresses. Runs
 * of zeros skip the codec entirely through makeZeroBlock and crc32OfZeros.
 */
#include "block.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "errors.h"

namespace arc {

std::uint32_t crc32Of(const std::uint8_t *p, std::size_t n, std::uint32_t start)
{
    return static_cast<std::uint32_t>(crc32_z(start, p, n));
}

BlockHead parseBlockHead(const std::uint8_t *p, std::uint32_t maxRaw)
{
    BlockHead h;
    // The low seven bits hold the method and the top bit marks encryption.
    const std::uint8_t m = p[0] & 0x7f;
    h.encrypted = (p[0] & kEncryptedFlag) != 0;
    // Bytes 1 to 3 are reserved and must be zero, so any other value there is treated as damage.
    if (m > static_cast<std::uint8_t>(Method::Last) || p[1] != 0 || p[2] != 0 || p[3] != 0)
        throw CorruptArchive("bad block header");
    h.method = static_cast<Method>(m);
    h.rawSize = static_cast<std::uint32_t>(getLE(p + 4, 4));
    h.storedSize = static_cast<std::uint32_t>(getLE(p + 8, 4));
    h.crc = static_cast<std::uint32_t>(getLE(p + 12, 4));
    // rawSize must be nonzero and within maxRaw, and the payload may never be larger than the raw
    // data. A Stored payload is exactly the raw size, and a Zeros block has no payload and is
    // never encrypted.
    if (h.rawSize > maxRaw || h.storedSize > h.rawSize ||
        (h.method == Method::Stored && h.storedSize != h.rawSize) ||
        (h.method == Method::Zeros && (h.storedSize != 0 || h.encrypted)) || h.rawSize == 0)
        throw CorruptArchive("bad block size");
    return h;
}

void makeBlock(const Level &level, const std::uint8_t *raw, std::size_t n, const Keys *keys,
               Bytes &out)
{
    // The payload is compressed straight behind the room for the head.
    const std::size_t extra = keys ? kBlockCryptoSize : 0;
    // Room for n payload bytes is reserved up front; the buffer is trimmed to the real stored size
    // once the codec reports it.
    out.resize(kBlockHeadSize + extra + n);
    std::uint8_t *payload = out.data() + kBlockHeadSize + extra;
    std::size_t stored = 0;
    const Method method = compressBlock(level, raw, n, payload, stored);
    if (method == Method::Zeros) {
        // A run of zeros carries no data, so there is nothing to encrypt.
        const Bytes zeros = makeZeroBlock(static_cast<std::uint32_t>(n));
        out.assign(zeros.begin(), zeros.end()); // keeps the buffer's memory
        return;
    }
    // The payload pointer is taken again after resizing rather than reused from before.
    out.resize(kBlockHeadSize + extra + stored);
    payload = out.data() + kBlockHeadSize + extra;
    std::uint8_t *head = out.data();
    head[0] =
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(method) | (keys ? kEncryptedFlag : 0));
    head[1] = head[2] = head[3] = 0;
    setLE(head + 4, n, 4);
    setLE(head + 8, stored, 4);
    if (keys) {
        std::uint8_t *nonce = head + kBlockHeadSize;
        randomBytes(nonce, kNonceSize);
        keys->encrypt(nonce, payload, stored);
        // The MAC covers the first 12 head bytes (method, flags and both sizes) plus the nonce,
        // but not the CRC, which is only written afterwards.
        Bytes macHead(head, head + 12);
        putBytes(macHead, nonce, kNonceSize);
        keys->mac(macHead.data(), macHead.size(), payload, stored, nonce + kNonceSize);
    }
    // The CRC is taken over the payload as stored, after encryption. This lets openBlock detect
    // damage before it needs any keys.
    setLE(head + 12, crc32Of(payload, stored), 4);
}

Bytes makeBlock(const Level &level, const std::uint8_t *raw, std::size_t n, const Keys *keys)
{
    Bytes out;
    makeBlock(level, raw, n, keys, out);
    return out;
}

std::uint32_t crc32OfZeros(std::uint64_t n, std::uint32_t start)
{
    // The table is built once, on the first call, by the function-local static initialiser.
    static const std::vector<std::uint32_t> powers = [] {
        // powers[k]: CRC of 2^k zero bytes, built by doubling.
        std::vector<std::uint32_t> p;
        const std::uint8_t zero = 0;
        p.push_back(static_cast<std::uint32_t>(crc32_z(0, &zero, 1)));
        for (int k = 1; k < 63; ++k)
            p.push_back(static_cast<std::uint32_t>(
                crc32_combine64(p.back(), p.back(), static_cast<z_off64_t>(1) << (k - 1))));
        return p;
    }();
    std::uint32_t crc = start;
    // Each set bit of n appends 2^k zeros to the running CRC. For example, n = 5 appends 4 zeros
    // and then 1. Bit 63 is not looked at.
    for (int k = 62; k >= 0; --k)
        if (n & (std::uint64_t(1) << k))
            crc = static_cast<std::uint32_t>(
                crc32_combine64(crc, powers[k], static_cast<z_off64_t>(1) << k));
    return crc;
}

Bytes makeZeroBlock(std::uint32_t n)
{
    Bytes out;
    putU8(out, static_cast<std::uint8_t>(Method::Zeros));
    putU8(out, 0);
    putU16(out, 0);
    putU32(out, n);
    putU32(out, 0);
    // The CRC of an empty payload, matching a stored size of 0.
    putU32(out, crc32Of(nullptr, 0));
    return out;
}

void openBlock(Bytes &block, std::uint32_t maxRaw, const Keys *keys, Bytes &raw)
{
    if (block.size() < kBlockHeadSize)
        throw CorruptArchive("block is truncated");
    const BlockHead h = parseBlockHead(block.data(), maxRaw);
    if (block.size() != h.totalSize())
        throw CorruptArchive("block is truncated");
    std::uint8_t *payload = block.data() + kBlockHeadSize + h.extraSize();
    // The CRC is checked before the MAC, so a damaged block is reported as such even without a
    // password.
    if (crc32Of(payload, h.storedSize) != h.crc)
        throw CorruptArchive("CRC error in block");
    if (h.encrypted) {
        if (!keys)
            throw PasswordError("password required");
        const std::uint8_t *nonce = block.data() + kBlockHeadSize;
        Bytes macHead(block.begin(), block.begin() + 12);
        putBytes(macHead, nonce, kNonceSize);
        std::uint8_t mac[kMacSize];
        keys->mac(macHead.data(), macHead.size(), payload, h.storedSize, mac);
        if (!equalConstantTime(mac, nonce + kNonceSize, kMacSize))
            throw CorruptArchive("authentication failed (damaged data)");
        // Decryption works in place, so `block` no longer holds the stored bytes after this call.
        keys->decrypt(nonce, payload, h.storedSize);
    }
    raw.resize(h.rawSize);
    decompressBlock(h.method, payload, h.storedSize, raw.data(), raw.size());
}

Bytes openBlock(Bytes &block, std::uint32_t maxRaw, const Keys *keys)
{
    Bytes raw;
    openBlock(block, maxRaw, keys, raw);
    return raw;
}

} // namespace arc
