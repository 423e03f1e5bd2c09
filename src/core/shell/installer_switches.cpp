/*
 * Carries out one installer switch by combining the extension installer's registry work with the
 * desktop entry. When this process lacks rights, the machine part is handed to an elevated copy of
 * the program, and its exit status comes back only as whether that copy started. "-install" first
 * tries to write the start-up keys here and falls back to an elevated "-shellreg" when it cannot.
 * "-uninstall" removes the user's own parts before any hand-over.
 */
#include "core/shell/installer_switches.h"

#include "core/platform/logging.h"
#include "core/platform/shell_launcher.h"
#include "core/shell/desktop_entry_install.h"
#include "core/shell/file_associations.h"
#include "core/shell/shell_extension_installer.h"
#include "core/util/elevation.h"

namespace bc::shell {

using commandline::InstallerSwitch;
using commandline::kExitFailure;
using commandline::kExitSuccess;

namespace {

// Only whether runElevated reports success becomes the status; the elevated copy's own exit status
// is not seen here.
int handOverElevated(const ShellProgram &program, const QString &switchText)
{
    return runElevated(program.executable, switchText) ? kExitSuccess : kExitFailure;
}

// The extension registration always reports true, so the status rests on the desktop entry alone.
int registerEverything(const ShellExtensionInstaller &installer, const ShellProgram &program,
                       const std::function<void()> &showFirstStartManager)
{
    installer.registerShellExtension(true);
    const bool entryWritten = installDesktopEntry(program);
    if (!entryWritten)
        qCWarning(lcBrindlecap) << "The desktop entry could not be installed in"
                                << installFolderForThisUser();
    if (showFirstStartManager)
        showFirstStartManager();
    return entryWritten ? kExitSuccess : kExitFailure;
}

// Started by pkexec for a user other than root: that user's own process asks about the
// associations.
bool elevatedForAnotherUser()
{
    // pkexec sets PKEXEC_UID to the invoking user's id. When it is unset the value is empty and
    // the result is false; "0" means root itself asked.
    const QString uid = qEnvironmentVariable("PKEXEC_UID");
    return !uid.isEmpty() && uid != QLatin1String("0");
}

} // namespace

int runInstallerSwitch(InstallerSwitch which, const ShellProgram &program,
                       const std::function<void()> &showFirstStartManager)
{
    const ShellExtensionInstaller installer(program);
    switch (which) {
    case InstallerSwitch::Install:
        // False when the machine hive cannot be written, which is the case that needs the elevated
        // copy.
        if (!installer.createStartUpKeys()) {
            // The elevated copy runs as root, whose associations are not this user's: the
            // user chooses here while root writes the machine's keys.
            const int status = handOverElevated(program, QStringLiteral("-shellreg"));
            if (showFirstStartManager)
                showFirstStartManager();
            return status;
        }
        return registerEverything(installer, program, showFirstStartManager);
    case InstallerSwitch::ShellReg:
        // Its result is ignored; the status comes from registerEverything.
        installer.createStartUpKeys();
        // An empty function makes registerEverything skip the manager.
        return registerEverything(installer, program,
                                  elevatedForAnotherUser() ? std::function<void()>()
                                                           : showFirstStartManager);
    case InstallerSwitch::Uninstall: {
        // The status is only the hand-over's. The results of deleteProgId and
        // removeInstalledDesktopEntries are not checked on this path.
        if (!platform::isUserAnAdmin()) {
            // What is the user's own goes here; root's copy could not reach it.
            FileAssociations::deleteProgId();
            removeInstalledDesktopEntries();
            return handOverElevated(program, QStringLiteral("-uninstall"));
        }
        // Every step runs even after a failure; the status joins only the machine keys and the
        // desktop entries.
        const bool keysGone = installer.deleteMachineKeys();
        installer.registerShellExtension(false);
        FileAssociations::deleteProgId();
        const bool entriesGone = removeInstalledDesktopEntries();
        return keysGone && entriesGone ? kExitSuccess : kExitFailure;
    }
    case InstallerSwitch::DllClean:
        // The answer is discarded, and the switch always succeeds.
        installer.userKeyExists();
        return kExitSuccess;
    }
    // Reached only for a value outside the enum's cases.
    return kExitFailure;
}

} // namespace bc::shell
