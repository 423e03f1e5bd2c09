/*
 * Reads the console archiver's exit status: whether it counts as success, and a translated
 * sentence for the user when it does not.
 */
#include "core/engine/console/archiver_exit.h"

#include <QCoreApplication>

namespace bc::console {

namespace {
// The translation context all the messages here are filed under.
const char *const kContext = "bc::console";
}

bool archiverSucceeded(int exitCode)
{
    // Any other value, kArchiverDataError and -1 included, is a failure.
    return exitCode == 0 || exitCode == 1;
}

QString archiverFailureText(int exitCode)
{
    switch (exitCode) {
    case kArchiverDataError:
        return QCoreApplication::translate(
            kContext, "The archiver failed: the archive is damaged or a file could not be "
                      "read or written.");
    case 3:
        return QCoreApplication::translate(kContext,
                                           "The archiver did not understand its command line.");
    case 4:
        return QCoreApplication::translate(kContext, "The archiver needs the right password.");
    case 5:
        return QCoreApplication::translate(kContext,
                                           "The archiver stopped at a question it cannot ask.");
    case -1:
        return QCoreApplication::translate(kContext, "The archiver stopped unexpectedly.");
    // Any unlisted status, e.g. 7, gives "The archiver failed (exit status 7)."
    default:
        return QCoreApplication::translate(kContext, "The archiver failed (exit status %1).")
            .arg(exitCode);
    }
}

} // namespace bc::console
