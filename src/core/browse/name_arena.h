#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace bc {

// Names kept back to back in large blocks instead of one heap string each: a million
// names cost a few dozen blocks, not a million allocations with their headers. A name of
// Latin-1 characters takes a byte a character; any other stays UTF-16 as given, so each
// name (lone surrogates and control characters too) comes back exactly as it went in.
// Names are never freed one by one: a renamed file's old name stays until clear().
class NameArena
{
public:
    // Where one name lies; 12 bytes, no pointers.
    struct Ref
    {
        quint32 block = 0;
        quint32 offset = 0; // in bytes
        quint32 length = 0; // in characters; kWide marks UTF-16
    };

    NameArena() = default;
    NameArena(NameArena &&) noexcept = default;
    NameArena &operator=(NameArena &&) noexcept = default;
    NameArena(const NameArena &) = delete;
    NameArena &operator=(const NameArena &) = delete;

    Ref add(QStringView name);
    // Copies a name of another arena as it is stored there.
    Ref addCopy(const NameArena &from, Ref ref);
    QString text(Ref ref) const;
    bool equals(Ref ref, QStringView name) const;
    qsizetype length(Ref ref) const { return qsizetype(ref.length & ~kWide); }

    void clear();
    // Bytes of the blocks held (for measurements).
    size_t bytesHeld() const;

private:
    static constexpr quint32 kWide = 0x80000000u;
    static constexpr size_t kBlockBytes = size_t(64) * 1024;

    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    // Room for `bytes` more bytes at a `align`-aligned offset; returns the block index.
    quint32 reserve(size_t bytes, size_t align, size_t *offset);

    std::vector<Block> m_blocks;
    quint32 m_current = 0; // the block new names go to, when m_used < its size
    size_t m_used = 0;
};

} // namespace bc
