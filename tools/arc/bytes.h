// Little-endian encoding and a bounds-checked reader for untrusted bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"

namespace arc {

// Growing a buffer leaves the new bytes unset: every block buffer is filled by a
// read or a codec right away, and zero-filling megabytes per block cost more
// than compressing them at the fast levels. Bytes(n, 0) still zeroes.
template <class T> struct UninitAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U> UninitAllocator(const UninitAllocator<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};

using Bytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;

inline void putU8(Bytes &b, std::uint8_t v)
{
    b.push_back(v);
}

inline void putLE(Bytes &b, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void putU16(Bytes &b, std::uint16_t v)
{
    putLE(b, v, 2);
}
inline void putU32(Bytes &b, std::uint32_t v)
{
    putLE(b, v, 4);
}
inline void putU64(Bytes &b, std::uint64_t v)
{
    putLE(b, v, 8);
}

inline void putBytes(Bytes &b, const void *p, std::size_t n)
{
    const auto *c = static_cast<const std::uint8_t *>(p);
    b.insert(b.end(), c, c + n);
}

inline std::uint64_t getLE(const std::uint8_t *p, int width)
{
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void setLE(std::uint8_t *p, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Every read checks the remaining length first; running short means the
// data is damaged, never a reason to read past the buffer.
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    bool atEnd() const { return p_ == end_; }

    const std::uint8_t *take(std::size_t n)
    {
        if (n > remaining())
            throw CorruptArchive("directory is truncated");
        const std::uint8_t *at = p_;
        p_ += n;
        return at;
    }
    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(getLE(take(2), 2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(getLE(take(4), 4)); }
    std::uint64_t u64() { return getLE(take(8), 8); }
    std::string str(std::size_t n)
    {
        const std::uint8_t *at = take(n);
        return std::string(reinterpret_cast<const char *>(at), n);
    }

private:
    const std::uint8_t *p_;
    const std::uint8_t *end_;
};

} // namespace arc
