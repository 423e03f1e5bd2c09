// The command line: command letters, switches, list files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "crypto.h"

namespace arc {

enum class Overwrite
{
    Ask,
    All,
    Skip
};

struct Options
{
    std::string command;
    std::string archive;
    std::vector<std::string> names; // file arguments and list-file lines, in order
    std::optional<std::string> password;
    bool encryptHeaders = false; // -hp rather than -p
    std::optional<std::string> baseDir;
    std::string inner; // -ap, normalised
    int level = 3;
    std::optional<CipherSpec> cipher;
    Overwrite overwrite = Overwrite::Ask;
    bool yes = false;
    int info = 2;
    std::optional<std::string> commentFile; // -z
};

// Throws UsageError; "--help" and "--version" are handled before.
Options parseCommandLine(const std::vector<std::string> &args);

// UTF-16LE/BE with byte-order mark, UTF-8 with or without one, or UTF-16LE
// without a mark when `utf16` says so. One name per line.
std::vector<std::string> decodeListFile(const std::string &bytes, bool utf16);

} // namespace arc
