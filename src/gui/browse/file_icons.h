#pragma once

#include <QIcon>
#include <QStringList>

namespace bc {

// The first of the names the icon theme (with the themes it inherits) holds; empty when
// it holds none of them.
QString themeIconName(const QStringList &names);

// The theme's icon for the first name it holds, else the style's plain folder or file icon.
QIcon themeIconOrPlain(const QStringList &names, bool folder);

// Where the desktop names no icon theme (a bare X session, the offscreen platform), Qt
// looks only in "hicolor", which has almost no file-type icons: use Adwaita or Breeze
// when one is installed. A theme the desktop chose is left alone.
void useInstalledIconThemeWhenUnset();

} // namespace bc
