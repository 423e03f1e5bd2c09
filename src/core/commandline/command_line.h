#pragma once

#include "core/commandline/start_request.h"

#include <QString>
#include <QStringList>

namespace bc::commandline {

// What reading the command line looks at besides the arguments. Tests point every folder
// into a temporary folder.
struct CommandLineEnvironment
{
    QString programFolder;  // a file argument not found is also looked for here
    QString currentFolder;  // relative arguments are taken from here
    QString listFileFolder; // where the file manager's extension leaves its list files
    QString viewFolder;     // the program's private folder for the list files it writes

    // The folders of the running program: its own folder, the process's current folder,
    // shellListFileFolder() and the view folder of privateUserTmpDir().
    static CommandLineEnvironment ofThisProcess();
};

// Reads the program's arguments (argument 0 is the program itself) into the request the
// window carries out. The first argument, lower-cased in its ASCII letters only, is
// compared exactly with "-install", "-shellreg", "-uninstall", "-dllclean", "-add",
// "-open", "-extract", "-ext", then "--help", "--version", "--extract-here", "--add-to";
// anything else starts the file arguments. List files are read (and the one of "-add"
// written back) and the list file of an add request is written on the way; every refusal
// ends as EndWithError with one message.
StartRequest parseCommandLine(const QStringList &arguments, const CommandLineEnvironment &env);

// The text lower-cased in the letters A-Z only.
QString asciiLower(const QString &text);

} // namespace bc::commandline
