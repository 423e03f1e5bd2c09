#pragma once

#include "core/commandline/start_request.h"
#include "core/shell/shell_program.h"

#include <functional>

namespace bc::shell {

// Carries out "-install", "-shellreg", "-uninstall" or "-dllclean" for `program` and
// returns the exit status. `showFirstStartManager` opens the file extension manager in
// first-start mode (after an install; by the user's own process when the keys are handed
// to an elevated copy, never by a copy pkexec started for another user). Work that needs
// rights this process lacks is handed to an elevated copy of the program; the status
// then says whether it started.
int runInstallerSwitch(commandline::InstallerSwitch which, const ShellProgram &program,
                       const std::function<void()> &showFirstStartManager);

} // namespace bc::shell
