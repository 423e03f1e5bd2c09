/*
 * Wraps POSIX descriptor calls for the archiver: an owning Fd that closes what it holds,
 * whole-buffer reads and writes that retry after EINTR and keep going after short transfers, a
 * range copy, and a temporary-file-then-rename step for replacing a file. Failures become Error
 * exceptions carrying strerror text, except that running out of bytes in readAt or copyRange is
 * reported as CorruptArchive. createWorkFile must come before replaceWith: the first makes
 * arcwork*.tmp beside the target and returns its name, the second makes it durable and renames it
 * over the target. The path helpers work on plain '/'-separated strings and never touch the file
 * system.
 */
#include "fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "errors.h"

namespace arc {

// Closes the descriptor currently held, if any, before taking the new one; reset() with no
// argument just closes and leaves the Fd empty.
void Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

// Reads errno at call time, so it must run straight after the failing call; e.g. ("cannot open",
// "a.arc") gives "cannot open a.arc: " followed by the system's message.
std::string systemError(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

Fd openRead(const std::string &path)
{
    // O_CLOEXEC keeps the descriptor from passing into any program this process starts.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        throw Error(systemError("cannot open", path));
    return fd;
}

std::uint64_t fileSize(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw Error(std::string("cannot stat archive: ") + std::strerror(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

void readAt(int fd, std::uint64_t offset, void *p, std::size_t n)
{
    auto *c = static_cast<char *>(p);
    // pread may transfer fewer bytes than asked, so the loop runs until all n arrive, advancing
    // buffer and offset; the file position is left unchanged.
    while (n > 0) {
        const ssize_t r = ::pread(fd, c, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw Error(std::string("read error: ") + std::strerror(errno));
        // Zero bytes before n were read means the file ends inside the requested range.
        if (r == 0)
            throw CorruptArchive("unexpected end of archive");
        c += r, n -= static_cast<std::size_t>(r), offset += static_cast<std::uint64_t>(r);
    }
}

std::size_t readSome(int fd, void *p, std::size_t n, const std::string &path)
{
    auto *c = static_cast<char *>(p);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, c + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw Error(systemError("read error in", path));
        // End of input stops the loop, so the count is below n only at end of file.
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

void writeAll(int fd, const void *p, std::size_t n, const std::string &path)
{
    const auto *c = static_cast<const char *>(p);
    // Writes at the current file position, which advances with each chunk.
    while (n > 0) {
        const ssize_t r = ::write(fd, c, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw Error(systemError("write error in", path));
        c += r, n -= static_cast<std::size_t>(r);
    }
}

void writeAt(int fd, std::uint64_t offset, const void *p, std::size_t n, const std::string &path)
{
    const auto *c = static_cast<const char *>(p);
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, c, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw Error(systemError("write error in", path));
        c += r, n -= static_cast<std::size_t>(r), offset += static_cast<std::uint64_t>(r);
    }
}

void copyRange(int in, std::uint64_t offset, std::uint64_t len, int out, const std::string &path)
{
    // The kernel advances inOff by each copied amount; out passes nullptr so the output's own file
    // position advances, the same position writeAll uses in the fallback below.
    auto inOff = static_cast<off64_t>(offset);
    while (len > 0) {
        const ssize_t r = ::copy_file_range(in, &inOff, out, nullptr, len, 0);
        if (r > 0) {
            len -= static_cast<std::uint64_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // A zero return with bytes still wanted means the input ended early.
        if (r == 0)
            throw CorruptArchive("unexpected end of archive");
        break; // not supported here: copy through a buffer
    }
    // Whatever remains, e.g. after a partial kernel copy, continues from inOff through a 1 MiB
    // buffer.
    std::vector<char> buf(1 << 20);
    while (len > 0) {
        // Example: 2.5 MiB left gives chunks of 1 MiB, 1 MiB and 0.5 MiB.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(len, buf.size()));
        readAt(in, static_cast<std::uint64_t>(inOff), buf.data(), n);
        writeAll(out, buf.data(), n, path);
        inOff += static_cast<off64_t>(n);
        len -= n;
    }
}

Fd createWorkFile(const std::string &target, std::string &temp)
{
    // mkstemps fills in the six X's and keeps the last 4 characters, ".tmp", as suffix; creating
    // it in the target's folder keeps the later rename on one file system.
    std::string templ = dirName(target) + "/arcworkXXXXXX.tmp";
    // mkstemps rewrites the name in place, so it needs a writable NUL-terminated copy.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    Fd fd(::mkstemps(name.data(), 4));
    if (!fd.valid())
        throw Error(systemError("cannot create a temporary file in", dirName(target)));
    temp = name.data();
    return fd;
}

void replaceWith(int fd, const std::string &temp, const std::string &target, unsigned mode)
{
    // Only the permission bits (07777) are applied; fsync comes before rename so the target name
    // never points at data not yet on disk.
    if (::fchmod(fd, mode & 07777) != 0 || ::fsync(fd) != 0)
        throw Error(systemError("cannot finish", temp));
    if (::rename(temp.c_str(), target.c_str()) != 0)
        throw Error(systemError("cannot replace", target));
    // Syncing the folder makes the rename itself durable; failing to open the folder is ignored
    // because the replace has already happened.
    Fd dir(::open(dirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

unsigned creationMask()
{
    // umask can only be read by setting it, so it is set to 0 and immediately restored; the static
    // limits this to the first call.
    static const unsigned mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return static_cast<unsigned>(m);
    }();
    return mask;
}

// e.g. "a/b/c" gives "a/b", "/x" gives "/", "x" gives ".".
std::string dirName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Trailing slashes are dropped first, so "a/b/" gives "b".
std::string baseName(const std::string &path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Only s is folded to lower case, so suffix must be given in lower case; ".zip" then matches
// "BACKUP.ZIP".
bool hasSuffixNoCase(const std::string &s, const std::string &suffix)
{
    if (s.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

} // namespace arc
