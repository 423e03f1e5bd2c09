// Passwords handed over through an inherited file descriptor, so that they
// never stand in the command line that every local user can read.
#pragma once

#include <string>

namespace arc {

// Reads descriptor `number` (decimal) to its end and closes it; one trailing
// LF or CR LF is not part of the password. Throws UsageError.
std::string readPasswordFd(const std::string &number);

} // namespace arc
