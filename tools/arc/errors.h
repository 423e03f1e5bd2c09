// Error kinds of the archiver; main() turns each into its output line and
// exit status, so nothing escapes as a crash.
//
// Callers tell damage from other failures by the line alone, so only damage
// uses these two forms (docs/arc-format.md, "Errors"):
//   ERROR: <archive> isn't archive or this archive is corrupt: <reason>
//   ERROR: data error in <name>: <reason>
// Every other failure (I/O, a full disk, a password, a question) is a plain
// "ERROR: <text>" that never contains them.
#pragma once

#include <stdexcept>
#include <string>

namespace arc {

enum ExitCode : int
{
    ExitOk = 0,
    ExitWarning = 1, // done, but some names matched nothing or were skipped
    ExitFatal = 2,   // I/O failure, damaged archive
    ExitUsage = 3,   // bad command line
    ExitPassword = 4,
    ExitInterrupted = 5,
};

// Plain failure with a message for the "ERROR: " line.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string &what, int code = ExitFatal)
        : std::runtime_error(what), code_(code)
    {}
    int code() const { return code_; }

private:
    int code_;
};

// The file is no archive of ours (no signature).
class NotArchive : public Error
{
public:
    NotArchive() : Error("archive signature not found") {}
};

// The archive's structure or data fails a check.
class CorruptArchive : public Error
{
public:
    explicit CorruptArchive(const std::string &what) : Error(what) {}
};

class UsageError : public Error
{
public:
    explicit UsageError(const std::string &what) : Error(what, ExitUsage) {}
};

class PasswordError : public Error
{
public:
    explicit PasswordError(const std::string &what) : Error(what, ExitPassword) {}
};

} // namespace arc
