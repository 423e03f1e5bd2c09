#include "core/shell/shell_program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace bc::shell {

ShellProgram ShellProgram::current()
{
    return {QCoreApplication::applicationFilePath(), isSixtyFourBitSystem()};
}

QString ShellProgram::fileName() const
{
    return QFileInfo(executable).fileName();
}

QString ShellProgram::folderWithSeparator() const
{
    const qsizetype slash = executable.lastIndexOf(u'/');
    return slash < 0 ? QString() : executable.left(slash + 1);
}

QString ShellProgram::openCommand() const
{
    return u'"' + executable + QStringLiteral("\" \"%1\"");
}

bool isSixtyFourBitSystem()
{
    // The kernel's architecture, not the build's: a 32-bit build on a 64-bit kernel still
    // belongs in the 64-bit view, as a WOW64 process does.
    return QSysInfo::currentCpuArchitecture().endsWith(QLatin1String("64"));
}

} // namespace bc::shell
