/*
 * Computes the lookup3 hash over raw bytes. hashlittle feeds 12 bytes at a time, as three
 * little-endian words, into mix, and zero-pads the last 1 to 12 bytes for finalMix. hashUtf16
 * first turns a text into its UTF-16LE bytes, so a given text yields the same id on any host.
 */
#include "core/browse/lookup3.h"

#include <QtEndian>
#include <cstring>

namespace bc {

namespace {

inline uint32_t rot(uint32_t x, int k)
{
    // Rotates left by k; every call here passes a k between 4 and 25.
    return (x << k) | (x >> (32 - k));
}

inline void mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    a -= c;
    a ^= rot(c, 4);
    c += b;
    b -= a;
    b ^= rot(a, 6);
    a += c;
    c -= b;
    c ^= rot(b, 8);
    b += a;
    a -= c;
    a ^= rot(c, 16);
    c += b;
    b -= a;
    b ^= rot(a, 19);
    a += c;
    c -= b;
    c ^= rot(b, 4);
    b += a;
}

inline void finalMix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    c ^= b;
    c -= rot(b, 14);
    a ^= c;
    a -= rot(c, 11);
    b ^= a;
    b -= rot(a, 25);
    c ^= b;
    c -= rot(b, 16);
    a ^= c;
    a -= rot(c, 4);
    b ^= a;
    b -= rot(a, 14);
    c ^= b;
    c -= rot(b, 24);
}

} // namespace

// Byte-wise form of hashlittle: gives the published values on any alignment and
// byte order, which the folder ids depend on.
uint32_t hashlittle(const void *key, size_t length, uint32_t initval)
{
    const auto *k = static_cast<const uint8_t *>(key);
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + initval;
    uint32_t b = a;
    uint32_t c = a;

    // The test is strictly greater than 12, so a final full block of 12 bytes goes through
    // finalMix below, not mix.
    while (length > 12) {
        a += qFromLittleEndian<uint32_t>(k);
        b += qFromLittleEndian<uint32_t>(k + 4);
        c += qFromLittleEndian<uint32_t>(k + 8);
        mix(a, b, c);
        length -= 12;
        k += 12;
    }
    if (length == 0)
        return c;

    // A 5-byte tail fills a and the low byte of b; the padding zeros add nothing to the rest of b
    // or to c.
    uint8_t tail[12] = {};
    std::memcpy(tail, k, length);
    a += qFromLittleEndian<uint32_t>(tail);
    b += qFromLittleEndian<uint32_t>(tail + 4);
    c += qFromLittleEndian<uint32_t>(tail + 8);
    finalMix(a, b, c);
    return c;
}

qint32 hashUtf16(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    // Each code unit is written low byte first, so "A" becomes the two bytes 41 00 on any host.
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return static_cast<qint32>(hashlittle(bytes.constData(), size_t(bytes.size()), 0));
}

} // namespace bc
