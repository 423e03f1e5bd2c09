#pragma once

#include <QString>

#include <optional>

namespace bc::platform {

inline constexpr auto kShellFoldersKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The value of the Shell Folders key when it is set and not empty, else:
// "Desktop" -> the XDG desktop folder, "Local AppData" -> $XDG_CACHE_HOME/brindlecap;
// other names -> "".
QString shellFolder(const QString &name);
// The folder the Desktop node and the first start show: the desktop folder when it exists,
// else the home folder, else the root.
QString desktopFolder();
// What shellFolder answers when nothing is stored: the desktop's own folders.
QString defaultShellFolder(const QString &name);
// Only the registry value (nullopt when the key or the value is missing).
std::optional<QString> shellFolderFromRegistry(const QString &name);
// $TMPDIR, else "/tmp/", always with one trailing "/".
QString systemTempPath();
// Stands for the Windows directory: never expanded, never a drop target.
QString windowsDirectory();
// $XDG_DATA_HOME/brindlecap: user data that must survive a reboot (favorites).
QString favoritesFolder();

} // namespace bc::platform
