#pragma once

#include <QString>

namespace bc::console {

// The descriptor the archiver reads a password from ("--password-fd=3"); the runner hands
// the secret over through a pipe inherited there.
inline constexpr int kSecretDescriptor = 3;

// A command line of the console archiver and the password it reads from
// kSecretDescriptor. The password never stands in the line, which every local user can
// read for as long as the child runs.
struct ConsoleCommand
{
    QString line;
    QString secret; // empty: the line names no password descriptor

    bool operator==(const ConsoleCommand &) const = default;
};

} // namespace bc::console
