#pragma once

#include "core/platform/process_shell_launcher.h"

namespace bc::platform {

// The launcher of the GUI program: Qt's desktop services first, the desktop portal's
// "Open with" for the chooser (when D-Bus and a portal are there), otherwise its own
// chooser dialog of the applications registered for the file's type.
class DesktopShellLauncher : public ProcessShellLauncher
{
public:
    bool open(const QString &path) override;
    bool explore(const QString &folder) override;
    bool openWithChooser(const QString &path) override;

    // Shows the own chooser (non-modal; it starts the picked application itself).
    static bool showChooser(const QString &path);
};

// Makes the desktop launcher the process-wide default; the program calls this at start.
void installDesktopShellLauncher();

} // namespace bc::platform
