#pragma once

#include "core/commandline/command_line.h"

namespace bc::commandline {

// The requests the file manager's extension passes as a list file named `listName` in
// env.listFileFolder. A list with no lines ends the program silently; a list file that is
// missing, unreadable or hostile ends it with one message.

// "-add": line 1 is the full path of an item, the others the names to add relative to
// its folder. The list file is written back without line 1.
StartRequest addFromListFile(const QString &listName, const CommandLineEnvironment &env);
// "-open": line 1 is the archive to open.
StartRequest openFromListFile(const QString &listName, const CommandLineEnvironment &env);
// "-extract": line 1 is the archive to extract.
StartRequest extractFromListFile(const QString &listName, const CommandLineEnvironment &env);

StartRequest endWithError(const QString &message, int exitStatus = kExitFailure);

} // namespace bc::commandline
