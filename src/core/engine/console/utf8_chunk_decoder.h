#pragma once

#include <QString>
#include <QStringDecoder>

namespace bc::console {

// Decodes the child's UTF-8 output chunk by chunk. A character split over two chunks
// arrives whole with the second; a zero byte ends its chunk's text, the bytes after it in
// that chunk are lost.
class Utf8ChunkDecoder
{
public:
    QString decode(const char *data, qsizetype size);
    // What an unfinished character at the end of the output gives (a replacement mark).
    QString finish();

private:
    QStringDecoder decoder{QStringDecoder::Utf8};
};

} // namespace bc::console
