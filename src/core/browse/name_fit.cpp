#include "core/browse/name_fit.h"

namespace bc {

QString fitNameToColumn(const QString &name, int availableWidth,
                        const std::function<int(const QString &)> &textWidth)
{
    if (textWidth(name) <= availableWidth)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral("... ") + (dot > 0 ? name.mid(dot) : QString());
    // Widths grow with the prefix, so a binary search finds the first prefix length k
    // whose text reaches the width; k - 1 characters are shown.
    qsizetype lo = 1;
    qsizetype hi = name.size();
    if (textWidth(name.left(hi) + suffix) < availableWidth)
        return name;
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (textWidth(name.left(mid) + suffix) >= availableWidth)
            hi = mid;
        else
            lo = mid + 1;
    }
    return name.left(lo - 1) + suffix;
}

} // namespace bc
