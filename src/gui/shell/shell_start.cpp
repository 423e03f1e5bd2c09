/*
 * Builds the file extension manager for a program and turns its outcome into an exit status. Every
 * entry point ends in the four-argument showAssociationManager. That function loads the registered
 * associations before the dialog is built, then either starts in first-start mode or applies a
 * check string, and runs the dialog modally. The installer path hands runInstallerSwitch a
 * callback that opens the manager, so a failed save replaces the switch's own status with
 * kExitFailure.
 */
#include "gui/shell/shell_start.h"

#include "core/shell/file_associations.h"
#include "core/shell/installer_switches.h"
#include "gui/shell/association_dialog.h"

namespace bc {

using commandline::kExitFailure;
using commandline::kExitSuccess;

bool showAssociationManager(QWidget *parent, bool firstStart, const QString &checks,
                            const shell::ShellProgram &program)
{
    shell::FileAssociations associations(program);
    // The registry state is read before the dialog exists, so countAssociated below reflects what
    // is registered now.
    associations.checkRegisteredAssociations();
    AssociationDialog dialog(associations, parent);
    if (firstStart) {
        dialog.startFirstTime();
        // Someone chose already: the first start does not ask again.
        if (associations.countAssociated() != 0)
            return true;
    } else {
        dialog.setChecks(checks);
    }
    dialog.exec();
    // Only a failed save reports false; closing the dialog without saving leaves saveFailed false
    // and counts as success.
    return !dialog.saveFailed();
}

bool showAssociationManager(QWidget *parent)
{
    return showAssociationManager(parent, false, QString(), shell::ShellProgram::current());
}

int runInstaller(commandline::InstallerSwitch which, const shell::ShellProgram &program)
{
    bool managerOk = true;
    // managerOk stays true unless the callback runs and the save fails, so a switch that never
    // opens the manager keeps its own status.
    const int status = shell::runInstallerSwitch(which, program, [&] {
        managerOk = showAssociationManager(nullptr, true, QString(), program);
    });
    return managerOk ? status : kExitFailure;
}

int runAssociationManager(bool firstStart, const QString &checks,
                          const shell::ShellProgram &program)
{
    return showAssociationManager(nullptr, firstStart, checks, program) ? kExitSuccess
                                                                        : kExitFailure;
}

int runInstaller(commandline::InstallerSwitch which)
{
    return runInstaller(which, shell::ShellProgram::current());
}

int runAssociationManager(bool firstStart, const QString &checks)
{
    return runAssociationManager(firstStart, checks, shell::ShellProgram::current());
}

} // namespace bc
