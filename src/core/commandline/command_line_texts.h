#pragma once

#include <QCoreApplication>

namespace bc::commandline {

// The translation context of every text the command line shows.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

} // namespace bc::commandline
