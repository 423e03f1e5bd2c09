/*
 * Creates extracted folders and files below a root folder and applies sizes, modes and times. Each
 * path is walked one component at a time from a duplicate of the root descriptor, with openat and
 * O_NOFOLLOW, so links in the tree are not followed. createFile settles clashes with existing
 * files through the overwrite policy or a question. makeFolder records folder metadata for
 * finish() to apply after all writing. SparseWriter turns long zero runs into holes, and
 * finishFile fixes the length.
 */
#include "extract_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console.h"
#include "errors.h"
#include "names.h"

namespace arc {
namespace {

// Empty parts are kept: "a/b" gives {"a", "b"}, "a/" gives {"a", ""} and "" gives {""}.
std::vector<std::string> splitName(const std::string &name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

Fd openChildDir(int parent, const std::string &name, bool create, const std::string &full)
{
    // A missing folder is created and the open retried once; tolerating EEXIST lets the retry open
    // a folder that appeared meanwhile. A link or non-folder at the name fails and throws.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Fd d(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (d.valid())
            return d;
        if (errno != ENOENT || !create)
            break;
        if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
            break;
    }
    throw Error(systemError("cannot create folder", full));
}

void makeDirs(const std::string &path)
{
    std::string sofar;
    // The root path is created like mkdir -p with plain mkdir; an empty first part from a leading
    // slash is skipped.
    for (const std::string &part : splitName(path)) {
        sofar += part;
        if (!sofar.empty() && ::mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST)
            throw Error(systemError("cannot create folder", sofar));
        sofar += '/';
    }
}

} // namespace

ExtractTarget::ExtractTarget(const std::string &root, Overwrite policy, bool yes)
    : policy_(policy), yes_(yes)
{
    const std::string dir = root.empty() ? "." : root;
    makeDirs(dir);
    root_.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid())
        throw Error(systemError("cannot open folder", dir));
}

Fd ExtractTarget::openParent(const std::string &relative, bool create, std::string &leaf)
{
    if (!isSafeArchiveName(relative))
        throw CorruptArchive("unsafe name " + relative);
    std::vector<std::string> parts = splitName(relative);
    leaf = parts.back();
    parts.pop_back();
    // A duplicate, so replacing cur never closes root_.
    Fd cur(::dup(root_.get()));
    for (const std::string &p : parts)
        cur = openChildDir(cur.get(), p, create, relative);
    return cur;
}

void ExtractTarget::makeFolder(const std::string &relative, std::int64_t mtime, std::uint32_t ns,
                               std::uint32_t mode)
{
    std::string leaf;
    Fd parent = openParent(relative, true, leaf);
    openChildDir(parent.get(), leaf, true, relative);
    folders_.push_back({relative, mtime, ns, mode});
}

Fd ExtractTarget::createFile(const std::string &relative)
{
    std::string leaf;
    Fd parent = openParent(relative, true, leaf);
    struct stat st;
    if (::fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            throw Error("cannot overwrite folder " + relative + " with a file");
        // Yes or policy All replaces without asking; Skip overrides both.
        bool replace = policy_ == Overwrite::All || yes_;
        if (policy_ == Overwrite::Skip) {
            replace = false;
        } else if (!replace) {
            // Answers 'a' and 's' also set the policy for later files; only 'y' and 'a' replace
            // this one.
            const char answer = Console::instance().askOverwrite(relative);
            if (answer == 'q')
                throw Error("stopped at the overwrite question", ExitInterrupted);
            if (answer == 'a')
                policy_ = Overwrite::All;
            if (answer == 's')
                policy_ = Overwrite::Skip;
            replace = answer == 'y' || answer == 'a';
        }
        if (!replace)
            return Fd();
        // Unlinking first never writes through a link into another file.
        if (::unlinkat(parent.get(), leaf.c_str(), 0) != 0)
            throw Error(systemError("cannot replace", relative));
    }
    // O_EXCL fails if something reappeared at the name after the unlink.
    Fd f(::openat(parent.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600));
    if (!f.valid())
        throw Error(systemError("cannot create", relative));
    return f;
}

void ExtractTarget::discard(const std::string &relative)
{
    std::string leaf;
    try {
        Fd parent = openParent(relative, false, leaf);
        ::unlinkat(parent.get(), leaf.c_str(), 0);
    } catch (const Error &) {
    }
}

void ExtractTarget::finishFile(int fd, std::uint64_t size, std::int64_t mtime, std::uint32_t ns,
                               std::uint32_t mode)
{
    // Also covers a trailing hole that SparseWriter only seeked over.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
        throw Error(std::string("cannot set file size: ") + std::strerror(errno));
    // Stored bits never grant more than the user's umask allows; the owner keeps rw so a
    // later run can replace the file.
    ::fchmod(fd, (mode & 0777 & ~creationMask()) | 0600);
    // UTIME_OMIT leaves the access time as it is.
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), static_cast<long>(ns)}};
    ::futimens(fd, times);
}

void ExtractTarget::finish()
{
    // Deepest first, so a parent's time is set after its children.
    std::sort(folders_.begin(), folders_.end(),
              [](const FolderTime &a, const FolderTime &b) { return a.path > b.path; });
    // Errors are swallowed per folder, so one unreachable folder keeps its mode and time without
    // stopping the rest.
    for (const FolderTime &f : folders_) {
        try {
            std::string leaf;
            Fd parent = openParent(f.path, false, leaf);
            Fd d = openChildDir(parent.get(), leaf, false, f.path);
            ::fchmod(d.get(), (f.mode & 0777 & ~creationMask()) | 0700);
            timespec times[2] = {{0, UTIME_OMIT},
                                 {static_cast<time_t>(f.mtime), static_cast<long>(f.ns)}};
            ::futimens(d.get(), times);
        } catch (const Error &) {
        }
    }
}

// A null pointer is a zero run, so the offset moves forward without writing.
void SparseWriter::write(const std::uint8_t *p, std::size_t n)
{
    if (!p) {
        if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0)
            throw Error(systemError("cannot seek in", path_));
        pos_ += n;
        return;
    }
    static const std::uint8_t zeros[64 * 1024] = {};
    while (n > 0) {
        const std::size_t chunk = std::min(n, sizeof zeros);
        // Only a full 64 KiB chunk of zeros becomes a hole. Example: 150000 zero bytes make two
        // holes of 65536 and one write of 18928.
        if (chunk == sizeof zeros && std::memcmp(p, zeros, chunk) == 0) {
            if (::lseek(fd_, static_cast<off_t>(chunk), SEEK_CUR) < 0)
                throw Error(systemError("cannot seek in", path_));
        } else {
            writeAll(fd_, p, chunk, path_);
        }
        // pos_ counts holes too, so size() is the logical length.
        pos_ += chunk;
        p += chunk;
        n -= chunk;
    }
}

} // namespace arc
