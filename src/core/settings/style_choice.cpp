#include "core/settings/style_choice.h"

namespace bc {

int styleEntryIndex(const QStringList &skinNames, const QString &activeName)
{
    if (activeName.isEmpty())
        return 0;
    // Containment alone would pick "Blue Dark" while "Blue" is in use.
    const qsizetype exact = skinNames.indexOf(activeName);
    if (exact >= 0)
        return int(exact) + 1;
    for (qsizetype i = skinNames.size() - 1; i >= 0; --i) {
        if (skinNames.at(i).contains(activeName))
            return int(i) + 1;
    }
    return -1;
}

} // namespace bc
