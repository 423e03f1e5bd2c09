/*
 * Packs a dotted version text into one 64-bit number and prints it back. parseVersion cuts the
 * text at dots, and parsePart reads each piece.
 */
#include "core/update/version_number.h"

namespace bc::update {

namespace {

quint16 parsePart(QStringView part)
{
    qsizetype i = 0;
    // Only the space character is skipped here; a tab before the digits stops the part at 0.
    while (i < part.size() && part.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < part.size() && (part.at(i) == u'-' || part.at(i) == u'+')) {
        negative = part.at(i) == u'-';
        ++i;
    }
    // Arithmetic modulo 2^16 keeps exactly the low 16 bits of the value written, however
    // many digits it has.
    quint16 value = 0;
    // Reading stops at the first non-digit, so "73 beta" reads as 73, and "70000" keeps its low 16
    // bits as 4464.
    for (; i < part.size() && part.at(i) >= u'0' && part.at(i) <= u'9'; ++i)
        value = quint16(value * 10u + quint16(part.at(i).unicode() - u'0'));
    // The negation wraps modulo 2^16, so "-1" reads as 65535.
    return negative ? quint16(0u - value) : value;
}

} // namespace

quint64 parseVersion(QStringView text)
{
    quint64 version = 0;
    qsizetype start = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        // "5.73" (size 4): after "73", start becomes 5, which is past the end, so the last two
        // parts stay 0. Parts after the fourth are never read.
        if (start > text.size())
            break;
        qsizetype dot = text.indexOf(u'.', start);
        if (dot < 0)
            dot = text.size();
        version |= quint64(parsePart(text.mid(start, dot - start))) << shift;
        start = dot + 1;
    }
    return version;
}

QString versionText(quint64 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 48)
        .arg((version >> 32) & 0xFFFF)
        .arg((version >> 16) & 0xFFFF)
        .arg(version & 0xFFFF);
}

} // namespace bc::update
