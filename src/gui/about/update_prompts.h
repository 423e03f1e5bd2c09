#pragma once

#include "core/update/update_check.h"

#include <QStringList>

namespace bc {

// startUpdateCheck: starts a check and returns at once. Its offer dialog and messages are
// shown on the window thread; the check deletes itself when it ends. The program's start
// calls it with manual off (before the main window exists), the "Check for updates"
// command with manual on.
update::UpdateCheck *startUpdateCheck(bool manual, const QStringList &argumentsWithoutProgram);

// Shows what a check finds: the offer dialog (answered back to the check), and for manual
// checks the "no newer version" and "could not check" messages. Deletes the check when it
// has finished.
void showUpdateCheckOnScreen(update::UpdateCheck *check);

} // namespace bc
