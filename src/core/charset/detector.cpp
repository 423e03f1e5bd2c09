#include "core/charset/detector.h"

#include "core/charset/code_pages.h"
#include "core/charset/name_decoding.h"

#include <QString>
#include <limits>

namespace bc::charset {

namespace {

enum class Script
{
    None, // not a letter: digits, punctuation, blanks end a word
    Latin,
    Cyrillic,
    Greek,
    Cjk,
};

struct Char
{
    double score = 0;
    Script script = Script::None;
    bool upper = false;
};

// Russian letters people use most; a wrong Cyrillic page turns text into the rare ones.
bool isCommonRussian(char32_t c)
{
    static const QString common = QStringLiteral("оеаинтсрвлкмдпуОЕАИНТСРВЛКМДПУ");
    return common.contains(QChar(char16_t(c)));
}

bool isCommonAccented(char32_t c)
{
    static const QString common = QStringLiteral("äöüßéèàçñáíóúâêôîûëïÄÖÜÉÀÇÑ");
    return common.contains(QChar(char16_t(c)));
}

// Typographic marks that do turn up in names.
bool isNameSymbol(char32_t c)
{
    return c == 0xAB || c == 0xBB || c == 0x2013 || c == 0x2014 || c == 0x201C || c == 0x201D ||
           c == 0x2018 || c == 0x2019 || c == 0x2116;
}

// How common a CJK ideograph is, read from its bytes: the first level of JIS X 0208 and
// of GB 2312 holds the characters in everyday use.
double ideographScore(const QByteArray &bytes, int codePage)
{
    if (codePage == kUtf8CodePage)
        return 2; // UTF-8 does not tell common from rare
    if (bytes.size() != 2)
        return -1;
    const auto lead = static_cast<unsigned char>(bytes.at(0));
    const auto trail = static_cast<unsigned char>(bytes.at(1));
    if (codePage == 932) {
        if (lead >= 0x88 && lead <= 0x98)
            return 3;
        if ((lead >= 0x99 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA))
            return 0.3;
        return -1;
    }
    if (codePage == 936) {
        if (trail < 0xA1)
            return -1;
        if (lead >= 0xB0 && lead <= 0xD7)
            return 3;
        if (lead >= 0xD8 && lead <= 0xF7)
            return 0.3;
        return -1;
    }
    return 0;
}

Char classify(char32_t c, const QByteArray &bytes, int codePage)
{
    const QChar q(char16_t(c <= 0xFFFF ? c : 0xFFFD));
    if (c < 0x80) {
        if (q.isLetter())
            return {0, Script::Latin, q.isUpper()};
        return {};
    }
    if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451) {
        double score = isCommonRussian(c) ? 1.4 : 1;
        if (c == 0x42A || c == 0x42B || c == 0x42C) // no word starts with Ъ, Ы, Ь
            score = 0.5;
        return {score, Script::Cyrillic, q.isUpper()};
    }
    if (c >= 0x400 && c <= 0x4FF)
        return {-0.5, Script::Cyrillic, q.isUpper()};
    if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7)
        return {isCommonAccented(c) ? 1.2 : 0.2, Script::Latin, q.isUpper()};
    if (c >= 0x100 && c <= 0x24F && c != 0x192)
        return {0.3, Script::Latin, q.isUpper()};
    if (c >= 0x370 && c <= 0x3FF)
        return {-1.5, Script::Greek, q.isUpper()};
    if (c >= 0x3041 && c <= 0x30FF)
        return {3.5, Script::Cjk, false}; // kana
    if (c >= 0x4E00 && c <= 0x9FFF)
        return {ideographScore(bytes, codePage), Script::Cjk, false};
    if (c >= 0x3000 && c <= 0x303F)
        return {0.3, Script::Cjk, false}; // CJK punctuation
    if (c >= 0xFF01 && c <= 0xFF5E)
        return {0.5, Script::Cjk, false}; // full-width forms
    if (c >= 0xFF61 && c <= 0xFF9F)
        return {-1.5, Script::Cjk, false}; // half-width kana, rare in names
    if (c >= 0x2500 && c <= 0x25FF)
        return {-3, Script::None, false}; // box drawing, blocks, shapes
    if (c >= 0xE000 && c <= 0xF8FF)
        return {-8, Script::None, false}; // private use: a page's vendor corner
    if (isNameSymbol(c))
        return {-1, Script::None, false};
    return {-2, Script::None, false}; // other symbols and punctuation
}

struct Score
{
    double total = 0;
    qsizetype weight = 0; // bytes above 0x7F: what every page has to explain
};

Score scoreName(const QByteArray &raw, int codePage)
{
    Score s;
    Char previous;
    bool previousAscii = true;
    for (const DecodedUnit &unit : decodeUnits(raw, codePage)) {
        const bool ascii =
            unit.bytes.size() == 1 && static_cast<unsigned char>(unit.bytes[0]) < 0x80;
        if (!ascii)
            s.weight += unit.bytes.size();
        if (unit.text.isEmpty()) {
            s.total -= 8; // a byte the page cannot decode, or a control
            previous = {};
            continue;
        }
        const QList<uint> codes = unit.text.toUcs4();
        const Char current =
            classify(codes.isEmpty() ? 0xFFFD : codes.front(), unit.bytes, codePage);
        s.total += current.score;
        const bool letters = current.script != Script::None && previous.script != Script::None;
        if (letters && current.script != previous.script && current.script != Script::Cjk &&
            previous.script != Script::Cjk)
            s.total -= 3; // scripts mixed inside one word
        if (letters && current.upper && !previous.upper && !(ascii && previousAscii))
            s.total -= 2.5; // a capital inside a word
        // A CJK character right beside a Latin letter: one is fine ("Excel資料"), one
        // inside a Latin word ("Gr批e") is a Latin page read wrongly.
        if (letters && ((current.script == Script::Cjk && previousAscii) ||
                        (previous.script == Script::Cjk && ascii)))
            s.total -= 1.5;
        previous = current;
        previousAscii = ascii;
    }
    return s;
}

Score scoreAll(const QList<QByteArray> &names, int codePage)
{
    Score all;
    const qsizetype count = std::min(names.size(), kMaxDetectedNames);
    for (qsizetype i = 0; i < count; ++i) {
        const Score s = scoreName(names.at(i), codePage);
        all.total += s.total;
        all.weight += s.weight;
    }
    return all;
}

} // namespace

double scoreNames(const QList<QByteArray> &names, int codePage)
{
    const Score s = scoreAll(names, codePage);
    return s.weight == 0 ? 0 : s.total / double(s.weight);
}

bool readsBetterAsUtf8(const QByteArray &raw, int codePage)
{
    return scoreName(raw, kUtf8CodePage).total >= scoreName(raw, codePage).total;
}

Detection detectCodePage(const QList<QByteArray> &legacyNames, const QList<int> &preferred)
{
    QList<int> order = preferred;
    for (const CodePage &page : knownCodePages()) {
        if (!order.contains(page.number))
            order.append(page.number);
    }
    Detection best;
    double bestTotal = -std::numeric_limits<double>::infinity();
    double secondTotal = bestTotal;
    qsizetype weight = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!codePageByNumber(order.at(i)))
            continue;
        Score s = scoreAll(legacyNames, order.at(i));
        weight = s.weight;
        // The user's own pages start ahead, the first most: it settles short names.
        const qsizetype rank = preferred.indexOf(order.at(i));
        if (rank >= 0)
            s.total += double(s.weight) * std::max(0.1, 0.3 - 0.05 * double(rank));
        // Equal scores keep the earlier page: the order is the tie-break.
        if (s.total > bestTotal) {
            secondTotal = bestTotal;
            bestTotal = s.total;
            best.codePage = order.at(i);
        } else if (s.total > secondTotal) {
            secondTotal = s.total;
        }
    }
    if (weight == 0)
        return {};
    best.score = bestTotal / double(weight);
    best.margin = secondTotal == -std::numeric_limits<double>::infinity()
                      ? 0
                      : (bestTotal - secondTotal) / double(weight);
    return best;
}

} // namespace bc::charset
