#pragma once

#include <QString>

namespace bc::shell {

// The registry class the archive types point at; one name for every key below it.
inline const QString kProgId = QStringLiteral("Brindlecap.ArchType");
// The freedesktop desktop entry that stands for the program (file name and id).
inline const QString kDesktopEntryId = QStringLiteral("brindlecap.desktop");
// The program's own archive type, known to the desktop through the installed MIME package.
inline const QString kArcMimeType = QStringLiteral("application/x-brindlecap-arc");

// The context-menu extension's registration.
inline const QString kContextMenuClassId = QStringLiteral("{4DEB8E50-28F4-49DC-9A53-A7B384150A64}");
inline const QString kExtensionDll32 = QStringLiteral("BrindlecapShellExtWin32.dll");
inline const QString kExtensionDll64 = QStringLiteral("BrindlecapShellExtWin64.dll");
inline const QString kExtensionName = QStringLiteral("Brindlecap Context Menu Shell Extension");
inline const QString kAppPathsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

} // namespace bc::shell
