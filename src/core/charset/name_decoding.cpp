#include "core/charset/name_decoding.h"

#include "core/charset/code_pages.h"

#include <QStringDecoder>

#include <algorithm>

namespace bc::charset {

namespace {

// C0 and C1 controls and DEL: never part of a name anyone typed. The DOS pages draw
// glyphs for these bytes, but the converters give controls.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void appendEscaped(QString &out, const QByteArray &bytes)
{
    for (const char b : bytes)
        out += QStringLiteral("%%1")
                   .arg(uint(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0'))
                   .toUpper();
}

// A single character decoded from `bytes`, or empty when they are no complete,
// printable character of the page.
QString decodeOne(QStringDecoder &decoder, const QByteArray &bytes)
{
    // The error flag outlives resetState(), so the text itself decides: an incomplete or
    // invalid sequence gives nothing, U+FFFD or the converters' substitute (a control).
    decoder.resetState();
    const QString text = decoder.decode(bytes);
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter))
        return {};
    const QList<uint> codes = text.toUcs4();
    if (codes.size() != 1 || isControl(codes.front()))
        return {};
    return text;
}

} // namespace

bool isValidUtf8(const QByteArray &raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(raw);
    return !decoder.hasError();
}

bool hasNonAscii(const QByteArray &raw)
{
    return std::any_of(raw.begin(), raw.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isLegacyName(const QByteArray &raw, bool flaggedUtf8)
{
    return !flaggedUtf8 && !isValidUtf8(raw);
}

QList<DecodedUnit> decodeUnits(const QByteArray &raw, int codePage)
{
    QList<DecodedUnit> units;
    if (codePage == kUtf8CodePage) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        qsizetype i = 0;
        while (i < raw.size()) {
            DecodedUnit unit{raw.mid(i, 1), {}};
            for (int length = 1; length <= 4 && i + length <= raw.size(); ++length) {
                const QString text = decodeOne(utf8, raw.mid(i, length));
                if (!text.isEmpty()) {
                    unit = {raw.mid(i, length), text};
                    break;
                }
            }
            units.append(unit);
            i += unit.bytes.size();
        }
        return units;
    }
    const CodePage *page = codePageByNumber(codePage);
    QStringDecoder decoder(page ? page->icuName : "", QStringConverter::Flag::Stateless);
    const int maxLength = page && page->multiByte ? 2 : 1;
    if (page && !page->multiByte && decoder.isValid()) {
        // One byte, one character: the whole name at once, then byte by byte.
        const QString text = decoder.decode(raw);
        if (text.size() == raw.size()) {
            units.reserve(raw.size());
            for (qsizetype k = 0; k < raw.size(); ++k) {
                const QChar c = text.at(k);
                const bool bad = isControl(c.unicode()) || c == QChar::ReplacementCharacter;
                units.append({raw.mid(k, 1), bad ? QString() : QString(c)});
            }
            return units;
        }
        decoder.resetState();
    }
    qsizetype i = 0;
    while (i < raw.size()) {
        const auto byte = static_cast<unsigned char>(raw.at(i));
        if (byte < 0x80) {
            units.append({raw.mid(i, 1), isControl(byte) ? QString() : QString(QChar(byte))});
            ++i;
            continue;
        }
        DecodedUnit unit{raw.mid(i, 1), {}};
        if (decoder.isValid()) {
            for (int length = 1; length <= maxLength && i + length <= raw.size(); ++length) {
                const QString text = decodeOne(decoder, raw.mid(i, length));
                if (!text.isEmpty()) {
                    unit = {raw.mid(i, length), text};
                    break;
                }
            }
        }
        units.append(unit);
        i += unit.bytes.size();
    }
    return units;
}

QString decodeName(const QByteArray &raw, int codePage)
{
    const CodePage *page = codePageByNumber(codePage);
    if (page) {
        // The whole name at once is the common case; unit by unit only when that fails.
        QStringDecoder decoder(page->icuName, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(raw);
        if (!decoder.hasError() && !text.contains(QChar::ReplacementCharacter)) {
            bool clean = true;
            for (const QChar c : text)
                clean = clean && !isControl(c.unicode());
            if (clean)
                return text;
        }
    }
    QString out;
    for (const DecodedUnit &unit : decodeUnits(raw, codePage)) {
        if (unit.text.isEmpty())
            appendEscaped(out, unit.bytes);
        else
            out += unit.text;
    }
    return out;
}

QString escapedName(const QByteArray &raw)
{
    QString out;
    qsizetype i = 0;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    while (i < raw.size()) {
        const auto byte = static_cast<unsigned char>(raw.at(i));
        // Longest valid UTF-8 sequence starting here (1 to 4 bytes).
        int taken = 0;
        if (byte >= 0x80) {
            for (int length = 2; length <= 4 && i + length <= raw.size() && taken == 0; ++length) {
                if (!decodeOne(decoder, raw.mid(i, length)).isEmpty())
                    taken = length;
            }
        } else if (!isControl(byte)) {
            taken = 1;
        }
        if (taken == 0) {
            appendEscaped(out, raw.mid(i, 1));
            ++i;
        } else {
            out += QString::fromUtf8(raw.mid(i, taken));
            i += taken;
        }
    }
    return out;
}

} // namespace bc::charset
