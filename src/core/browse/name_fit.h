#pragma once

#include <QString>
#include <functional>

namespace bc {

// The text the name column shows for a name: the whole name when it fits the
// available width, else its first characters, "... " and its extension, so the
// extension stays visible. textWidth measures a text in the grid's font.
QString fitNameToColumn(const QString &name, int availableWidth,
                        const std::function<int(const QString &)> &textWidth);

} // namespace bc
