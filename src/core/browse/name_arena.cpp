/*
 * Stores names for NameArena. add picks one byte per character or UTF-16 and asks reserve for room
 * in the current 64 KiB block or a new one. The returned Ref is all that text, equals and addCopy
 * need to find the name again. Refs stay usable until clear() drops every block.
 */
#include "core/browse/name_arena.h"

#include <cstring>

namespace bc {

namespace {

bool isLatin1(QStringView name)
{
    for (QChar c : name)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

} // namespace

quint32 NameArena::reserve(size_t bytes, size_t align, size_t *offset)
{
    // A long name gets a block of its own, so the current block's rest is not wasted.
    if (bytes > kBlockBytes / 2) {
        m_blocks.push_back({std::make_unique_for_overwrite<char[]>(bytes), bytes});
        *offset = 0;
        return quint32(m_blocks.size() - 1);
    }
    // Rounds up to the alignment, which must be a power of two: with 5 bytes used and align 2, the
    // name starts at 6.
    size_t at = (m_used + align - 1) & ~(align - 1);
    // The first name, or one that does not fit the current block's rest, opens a new block; the
    // rest of the old block stays unused.
    if (m_blocks.empty() || at + bytes > m_blocks[m_current].size) {
        m_blocks.push_back({std::make_unique_for_overwrite<char[]>(kBlockBytes), kBlockBytes});
        m_current = quint32(m_blocks.size() - 1);
        at = 0;
    }
    m_used = at + bytes;
    *offset = at;
    return m_current;
}

NameArena::Ref NameArena::add(QStringView name)
{
    // No archive name comes near 2^31 characters; the length field keeps its flag bit.
    const qsizetype length = qMin(name.size(), qsizetype(kWide - 1));
    name = name.first(length);
    Ref ref;
    // An empty name stores nothing, and its default Ref has length 0, which text and equals check
    // before touching any block.
    if (length == 0)
        return ref;
    size_t offset = 0;
    if (isLatin1(name)) {
        ref.block = reserve(size_t(length), 1, &offset);
        char *out = m_blocks[ref.block].data.get() + offset;
        for (qsizetype i = 0; i < length; ++i)
            out[i] = char(name[i].unicode());
        ref.length = quint32(length);
    } else {
        const size_t bytes = size_t(length) * sizeof(char16_t);
        // Two-byte alignment puts the stored units at an even offset.
        ref.block = reserve(bytes, alignof(char16_t), &offset);
        std::memcpy(m_blocks[ref.block].data.get() + offset, name.utf16(), bytes);
        ref.length = quint32(length) | kWide;
    }
    ref.offset = quint32(offset);
    return ref;
}

NameArena::Ref NameArena::addCopy(const NameArena &from, Ref ref)
{
    // The byte count follows the stored form: a wide name of 10 characters takes 20 bytes, a
    // Latin-1 one 10.
    const size_t bytes = size_t(from.length(ref)) * (ref.length & kWide ? sizeof(char16_t) : 1);
    if (bytes == 0)
        return {};
    size_t offset = 0;
    // Keeps the source's length and kWide flag; only block and offset change to this arena's.
    Ref copy = ref;
    copy.block = reserve(bytes, ref.length & kWide ? alignof(char16_t) : 1, &offset);
    copy.offset = quint32(offset);
    std::memcpy(m_blocks[copy.block].data.get() + offset,
                from.m_blocks[ref.block].data.get() + ref.offset, bytes);
    return copy;
}

QString NameArena::text(Ref ref) const
{
    const qsizetype n = length(ref);
    if (n == 0)
        return QString();
    const char *at = m_blocks[ref.block].data.get() + ref.offset;
    if (!(ref.length & kWide))
        return QString::fromLatin1(at, n);
    QString out(n, Qt::Uninitialized);
    std::memcpy(out.data(), at, size_t(n) * sizeof(char16_t));
    return out;
}

bool NameArena::equals(Ref ref, QStringView name) const
{
    const qsizetype n = length(ref);
    if (n != name.size())
        return false;
    if (n == 0)
        return true;
    const char *at = m_blocks[ref.block].data.get() + ref.offset;
    if (!(ref.length & kWide))
        return QLatin1StringView(at, n) == name;
    return std::memcmp(at, name.utf16(), size_t(n) * sizeof(char16_t)) == 0;
}

void NameArena::clear()
{
    m_blocks.clear();
    m_current = 0;
    m_used = 0;
}

size_t NameArena::bytesHeld() const
{
    size_t bytes = 0;
    // Sums block capacities, including each block's unused rest, not just the bytes the names
    // take.
    for (const Block &b : m_blocks)
        bytes += b.size;
    return bytes;
}

} // namespace bc
