/*
 * Builds the two texts the program prints for its help and version options. The help text is one
 * translatable template whose %1 markers all take the program name, and the version line joins the
 * product name with the platform's version text.
 */
#include "core/commandline/help_text.h"

#include "core/commandline/command_line_texts.h"
#include "core/platform/version.h"

namespace bc::commandline {

QString helpText(const QString &programName)
{
    // arg() replaces every occurrence of the lowest-numbered marker, so this one call puts
    // programName on each usage line.
    return CommandLine::tr("Usage:\n"
                           "  %1                      start in the usual folder\n"
                           "  %1 ARCHIVE              open the archive\n"
                           "  %1 [ARCHIVE] FILE...    add the files (to the archive)\n"
                           "  %1 --add-to FILE...     add files and folders to a new archive\n"
                           "  %1 --extract-here ARCHIVE...\n"
                           "                              extract each archive into a new folder "
                           "beside it\n"
                           "  %1 --help               show this text\n"
                           "  %1 --version            show the version\n"
                           "\n"
                           "Used by the file manager's extension, with a list file in its "
                           "folder:\n"
                           "  -add LIST, -open LIST, -extract LIST\n"
                           "Used by the installer:\n"
                           "  -install, -shellreg, -uninstall, -dllclean, -ext [CHECKS]\n"
                           "\n"
                           "Exit status: 0 when everything succeeded, 1 when something failed, "
                           "2 for a wrong command line.\n")
        .arg(programName);
}

QString versionText()
{
    // The version line ends with a newline, as the help text does.
    return QStringLiteral("Brindlecap ") + platform::programVersionText() + u'\n';
}

} // namespace bc::commandline
