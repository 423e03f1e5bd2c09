#include "core/engine/console/utf8_chunk_decoder.h"

#include <cstring>

namespace bc::console {

QString Utf8ChunkDecoder::decode(const char *data, qsizetype size)
{
    const void *zero = std::memchr(data, 0, size_t(size));
    if (!zero)
        return decoder.decode(QByteArrayView(data, size));

    // The zero byte goes through the decoder too: an unfinished character before it is then
    // reported as broken instead of being glued to bytes of the next chunk.
    const qsizetype length = static_cast<const char *>(zero) - data;
    QString text = decoder.decode(QByteArrayView(data, length + 1));
    text.chop(1);
    return text;
}

QString Utf8ChunkDecoder::finish()
{
    // A zero byte flushes a pending partial sequence as a replacement character.
    QString text = decoder.decode(QByteArrayView("\0", 1));
    text.chop(1);
    return text;
}

} // namespace bc::console
