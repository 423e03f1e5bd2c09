#include "core/browse/natural_order.h"

namespace bc {

namespace {
// Digit runs are encoded as a marker below every other character, the count of
// significant digits and the digits themselves: a longer number sorts after a
// shorter one, equal lengths compare digit by digit.
constexpr char16_t kNumberMark = 0x0001;
} // namespace

QString naturalSortKey(const QString &name)
{
    const QString folded = name.toCaseFolded();
    QString key;
    key.reserve(folded.size() + 8);
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = folded.at(i);
        if (c >= u'0' && c <= u'9') {
            qsizetype j = i;
            while (j < n && folded.at(j) >= u'0' && folded.at(j) <= u'9')
                ++j;
            qsizetype start = i;
            while (start < j - 1 && folded.at(start) == u'0')
                ++start;
            key.append(QChar(kNumberMark));
            key.append(QChar(char16_t(0x20 + std::min<qsizetype>(j - start, 0xD000))));
            key.append(QStringView(folded).mid(start, j - start));
            i = j;
        } else {
            // Keep every real character above the marker so a number sorts before text.
            key.append(c.unicode() <= kNumberMark ? QChar(char16_t(kNumberMark + 1)) : c);
            ++i;
        }
    }
    return key;
}

int naturalCompare(const QString &a, const QString &b)
{
    return naturalSortKey(a).compare(naturalSortKey(b));
}

} // namespace bc
