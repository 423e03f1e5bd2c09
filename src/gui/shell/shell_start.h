#pragma once

#include "core/commandline/start_request.h"
#include "core/shell/shell_program.h"

#include <QString>

class QWidget;

namespace bc {

// The start's entry points for the installer switches and "-ext"; each returns the
// process's exit status. The running program is the one registered.
int runInstaller(commandline::InstallerSwitch which);
int runAssociationManager(bool firstStart, const QString &checks);

// The same for a given program (tests; a program moved elsewhere).
int runInstaller(commandline::InstallerSwitch which, const shell::ShellProgram &program);
int runAssociationManager(bool firstStart, const QString &checks,
                          const shell::ShellProgram &program);

// Opens the file extension manager modally over `parent`: in first-start mode with every
// row checked, and only when no archive type is associated yet; otherwise with the rows
// set from `checks` (empty: as they are). The main window's action calls it with
// firstStart false. Returns false when a save could not be completed.
bool showAssociationManager(QWidget *parent, bool firstStart, const QString &checks,
                            const shell::ShellProgram &program);
// The main window's "File extension manager" action: normal mode for the running program.
bool showAssociationManager(QWidget *parent);

} // namespace bc
