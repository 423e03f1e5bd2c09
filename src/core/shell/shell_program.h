#pragma once

#include <QString>

namespace bc::shell {

// The program as the installer and the association manager see it: where its executable
// lies and which registry view the machine uses. Tests pass their own.
struct ShellProgram
{
    QString executable; // absolute path of the program file
    bool is64BitSystem = true;

    // The running program (QCoreApplication must exist) on this machine.
    static ShellProgram current();

    QString fileName() const;
    // The program's folder with its trailing separator.
    QString folderWithSeparator() const;
    // The open command the ProgID keys hold: "<program>" "%1".
    QString openCommand() const;
};

// True on a 64-bit system, whose native registry view is the 64-bit one.
bool isSixtyFourBitSystem();

} // namespace bc::shell
