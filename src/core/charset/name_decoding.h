#pragma once

// Names stored as bytes in the creator's code page, turned into text. The result never
// holds a byte that did not decode: such bytes, and bytes that decode to control
// characters, take the escaped form "%XX", so every name is valid Unicode and shows
// the same in every file manager.

#include <QByteArray>
#include <QList>
#include <QString>

namespace bc::charset {

// A name is legacy when the archive does not flag it UTF-8 and it is not valid UTF-8.
// Plain ASCII is valid UTF-8, so ASCII names never count.
bool isLegacyName(const QByteArray &raw, bool flaggedUtf8);
bool isValidUtf8(const QByteArray &raw);
bool hasNonAscii(const QByteArray &raw);

// The name decoded with the code page (its Windows number); an unknown page escapes
// every byte above 0x7F.
QString decodeName(const QByteArray &raw, int codePage);
// UTF-8 runs kept, every other byte above 0x7F and every control byte as "%XX".
QString escapedName(const QByteArray &raw);

// One character of a decoded name with the bytes it came from (one, or two for a
// CJK character, up to four for kUtf8CodePage); an undecodable byte has an empty `text`.
struct DecodedUnit
{
    QByteArray bytes;
    QString text;
};
QList<DecodedUnit> decodeUnits(const QByteArray &raw, int codePage);

} // namespace bc::charset
