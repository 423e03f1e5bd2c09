/*
 * Refuses an empty program, splits the parameter text with QProcess::splitCommand, and passes both
 * to the platform shell launcher's elevated start.
 */
#include "core/util/elevation.h"

#include "core/platform/shell_launcher.h"

#include <QProcess>

namespace bc {

bool runElevated(const QString &program, const QString &parameters)
{
    if (program.isEmpty())
        return false;
    return platform::shellLauncher().runElevated(program, QProcess::splitCommand(parameters));
}

} // namespace bc
