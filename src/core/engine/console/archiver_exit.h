#pragma once

#include <QString>

namespace bc::console {

// The archiver's status for an error: damage, or a file that could not be read or written.
inline constexpr int kArchiverDataError = 2;

// Whether the console archiver's run did its work: it exited with 0, or with 1 (some
// names matched nothing, the rest was done). A crash, a kill or any other status is a
// failure even when the output showed no error line.
bool archiverSucceeded(int exitCode);

// What a failed exit status means, for the user.
QString archiverFailureText(int exitCode);

} // namespace bc::console
