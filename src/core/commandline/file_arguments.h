#pragma once

#include "core/commandline/command_line.h"

namespace bc::commandline {

enum class FileArgumentMode
{
    // Paths as a file association or a shell passes them: a first argument with an
    // archive extension is the archive (opened when alone, else added to); only files are
    // taken; nothing usable means a normal start.
    Plain,
    // --add-to: every path is something to add, files and folders alike; nothing usable
    // is an error.
    AddTo,
};

// The request for file arguments (the arguments after the program and any option).
// An add request gets its list file written into env.viewFolder.
StartRequest fileArguments(const QStringList &paths, FileArgumentMode mode,
                           const CommandLineEnvironment &env);

} // namespace bc::commandline
