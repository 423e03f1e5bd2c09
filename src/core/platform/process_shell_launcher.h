#pragma once

#include "core/platform/desktop_entries.h"
#include "core/platform/shell_launcher.h"

namespace bc::platform {

// The launcher that needs no GUI: the desktop's default applications found through the
// freedesktop .desktop and mimeapps.list files, started as detached processes; xdg-open
// when no application is registered. Never waits for a started program.
class ProcessShellLauncher : public ShellLauncher
{
public:
    bool open(const QString &path) override;
    bool edit(const QString &path) override;
    bool explore(const QString &folder) override;
    bool openInTextEditor(const QString &path) override;
    // Without a GUI there is no chooser: the default handler opens the file.
    bool openWithChooser(const QString &path) override;
    bool runElevated(const QString &program, const QStringList &args) override;
    // The desktop's application for the address's scheme, else xdg-open; no GUI needed.
    bool openWebAddress(const QUrl &url) override;

    // Starts the application's Exec line with the files (in a terminal when it asks for
    // one); false when it cannot be started.
    static bool launch(const DesktopEntry &entry, const QStringList &files);
    // The MIME type the desktop associates with the file or folder.
    static QString mimeTypeOf(const QString &path);

protected:
    bool openWithDefaultApplication(const QString &path, const QString &mimeType);
};

} // namespace bc::platform
