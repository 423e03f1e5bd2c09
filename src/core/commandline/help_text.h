#pragma once

#include <QString>

namespace bc::commandline {

// What --help prints: every form of the command line, for `programName`.
QString helpText(const QString &programName);

// What --version prints: the program's name and version.
QString versionText();

} // namespace bc::commandline
