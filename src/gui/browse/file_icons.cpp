/*
 * Looks up icons by theme name and falls back to the style's plain folder or file icon. At start
 * it chooses Adwaita or Breeze when no theme is set or the theme is "hicolor".
 */
#include "gui/browse/file_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

namespace bc {

QString themeIconName(const QStringList &names)
{
    for (const QString &name : names)
        if (QIcon::hasThemeIcon(name))
            return name;
    return {};
}

QIcon themeIconOrPlain(const QStringList &names, bool folder)
{
    const QString name = themeIconName(names);
    if (!name.isEmpty())
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

void useInstalledIconThemeWhenUnset()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // Each standard data folder with "/icons" added joins the search paths, so themes installed
    // there are found. The paths are set only when a theme is found.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths << icons;
    }
    // Adwaita is looked for in every path before Breeze; the first index.theme found decides.
    for (const char *theme : {"Adwaita", "breeze"}) {
        for (const QString &path : paths) {
            if (QFileInfo::exists(path + u'/' + QLatin1String(theme) +
                                  QStringLiteral("/index.theme"))) {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
        }
    }
}

} // namespace bc
