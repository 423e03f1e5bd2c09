#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The entry of the style list that stands for the style in use. Entry 0 is the plain
// look; entry i + 1 is skinNames[i]. activeName is empty while no style is active.
// Returns -1 when no entry matches.
//
// A name equal to the active one wins; otherwise the last name that contains it, so
// a style stored under a shortened name still finds its entry.
int styleEntryIndex(const QStringList &skinNames, const QString &activeName);

} // namespace bc
