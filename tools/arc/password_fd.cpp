/*
 * Reads a password from an inherited descriptor named on the command line, so the password never
 * appears among the arguments. The number is validated, the descriptor read to its end and closed,
 * and one final line break removed; every failure is a UsageError.
 */
#include "password_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"

namespace arc {
namespace {

// Far more than any password; a descriptor that never ends is not one.
constexpr std::size_t kMaxPassword = 64 * 1024;

int parseDescriptor(const std::string &number)
{
    // At most nine digits keeps fd * 10 + digit below the int limit.
    if (number.empty() || number.size() > 9)
        throw UsageError("bad password descriptor \"" + number + "\"");
    int fd = 0;
    for (char c : number) {
        if (c < '0' || c > '9')
            throw UsageError("bad password descriptor \"" + number + "\"");
        fd = fd * 10 + (c - '0');
    }
    return fd;
}

} // namespace

std::string readPasswordFd(const std::string &number)
{
    const int fd = parseDescriptor(number);
    // A closed descriptor is reported as a usage error before any read.
    if (::fcntl(fd, F_GETFD) < 0)
        throw UsageError("password descriptor " + number + " is not open");
    std::string password;
    char buf[4096];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            throw UsageError("cannot read the password from descriptor " + number + ": " + why);
        }
        if (r == 0)
            break;
        password.append(buf, static_cast<std::size_t>(r));
        // Checked after each chunk, so at most one 4096-byte buffer beyond the limit is ever held.
        if (password.size() > kMaxPassword) {
            ::close(fd);
            throw UsageError("the password from descriptor " + number + " is too long");
        }
    }
    ::close(fd);
    // Only one final "\n" or "\r\n" is dropped; "pw\n\n" gives "pw\n".
    if (!password.empty() && password.back() == '\n') {
        password.pop_back();
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    }
    return password;
}

} // namespace arc
