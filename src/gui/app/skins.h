#pragma once

#include <QStringList>

namespace bc {

// The built-in visual styles, by name.
QStringList builtInSkinNames();
// Selects the named style; an unknown name (such as the "plain look" entry) switches
// styling off and restores the system look. Returns whether a style is active.
bool applySkin(const QString &name);
// The active style's name; empty while the system look is in use.
QString activeSkinName();

} // namespace bc
