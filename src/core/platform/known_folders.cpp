/*
 * Locates the user's standard folders: a stored Shell Folders value takes priority, then the
 * desktop's XDG locations, then fixed fallbacks. It also gives the temporary directory taken from
 * TMPDIR, with exactly one trailing slash.
 */
#include "core/platform/known_folders.h"

#include "core/platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace bc::platform {

std::optional<QString> shellFolderFromRegistry(const QString &name)
{
    const auto key = RegistryKey::open(Hive::CurrentUser, QString::fromUtf16(kShellFoldersKey));
    // A missing key gives nullopt, the same as a missing value.
    if (!key)
        return std::nullopt;
    return key->readString(name);
}

QString shellFolder(const QString &name)
{
    // An empty value names no folder; the desktop's own folders stand in for it.
    if (const auto stored = shellFolderFromRegistry(name); stored && !stored->isEmpty())
        return *stored;
    return defaultShellFolder(name);
}

QString desktopFolder()
{
    // Many desktops never create ~/Desktop; a node that leads nowhere is no use.
    const QString desktop = shellFolder(QStringLiteral("Desktop"));
    // An unset or nonexistent desktop falls back to home, then "/".
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QStringLiteral("/");
}

QString defaultShellFolder(const QString &name)
{
    // Names compare case-insensitively, so "local appdata" also matches.
    if (name.compare(u"Desktop", Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (name.compare(u"Local AppData", Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
               QStringLiteral("/brindlecap");
    return {};
}

QString systemTempPath()
{
    QString path = qEnvironmentVariable("TMPDIR");
    if (path.isEmpty())
        return QStringLiteral("/tmp/");
    // Strips extra slashes but keeps a lone "/": "/var/tmp//" becomes "/var/tmp/", and "///"
    // becomes "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.endsWith(u'/') ? path : path + u'/';
}

QString windowsDirectory()
{
    return QStringLiteral("/proc");
}

QString favoritesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/brindlecap");
}

} // namespace bc::platform
