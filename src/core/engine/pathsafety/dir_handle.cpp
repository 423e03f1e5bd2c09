/*
 * File operations that work relative to an open folder descriptor instead of full paths, so each
 * step stays under the folder that was opened. DirHandle owns one descriptor; it can be moved but
 * not copied, and it closes the descriptor when destroyed. child and descend walk down one plain
 * name at a time with O_NOFOLLOW. The free functions check names, derive permission bits from the
 * umask, decide whether a link target stays under a root, and copy or move entries, falling back
 * to copy-then-delete across file systems.
 */
#include "core/engine/pathsafety/dir_handle.h"

#include "core/engine/pathsafety/path_safety.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bc::pathsafety {

namespace {

// The most links linkStaysInside follows for one target; going past it counts as an escape, which
// also ends loops of links.
constexpr int kMaxLinkHops = 40;

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

// Any fstatat failure counts as Missing, not only ENOENT.
EntryKind kindAt(int dirFd, const QByteArray &name)
{
    struct stat st
    {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

// Draws 64 random bits written as 16 hex digits until the name is free. The later create is a
// separate call, so its callers still refuse an existing name (O_EXCL, symlinkat).
QString tempNameIn(const DirHandle &dir)
{
    for (;;) {
        const QString name =
            QStringLiteral(".bc-%1.part")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        if (dir.kindOf(name) == EntryKind::Missing)
            return name;
    }
}

// Reads until read returns 0. A short write resumes at the unwritten offset, and EINTR retries
// either call; any other error returns false with errno left as set.
bool copyBytes(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// A file or link moved across file systems: a copy under a free name, then the original
// goes.
bool moveAcrossDevices(const DirHandle &from, const QString &name, const DirHandle &to,
                       const QString &newName, bool replace)
{
    const QByteArray source = nativeName(name);
    struct stat st
    {};
    if (::fstatat(from.fd(), source.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Without replace, an existing target fails with EEXIST before anything is copied; the
    // RENAME_NOREPLACE rename below checks again.
    if (!replace && to.kindOf(newName) != EntryKind::Missing) {
        errno = EEXIST;
        return false;
    }
    const QString temp = tempNameIn(to);
    const QByteArray tempNative = nativeName(temp);
    bool made = false;
    if (S_ISLNK(st.st_mode)) {
        const QByteArray target = readLinkAt(from, name);
        made = !target.isEmpty() &&
               ::symlinkat(target.constData(), to.fd(), tempNative.constData()) == 0;
    } else if (S_ISREG(st.st_mode)) {
        made = copyFileAt(from, name, to, temp);
    } else {
        errno = EXDEV; // folders and special files are the caller's
        return false;
    }
    if (!made)
        return false;
    // The copy is complete under the temp name before this rename, so the new name appears whole
    // or not at all.
    const int flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(to.fd(), tempNative.constData(), to.fd(), nativeName(newName).constData(),
                    flags) != 0) {
        // The rename's errno is kept across the cleanup unlink.
        const int saved = errno;
        ::unlinkat(to.fd(), tempNative.constData(), 0);
        errno = saved;
        return false;
    }
    ::unlinkat(from.fd(), source.constData(), 0);
    // The source is removed only after the copy has its name. The result of that unlink is not
    // checked.
    return true;
}

} // namespace

DirHandle::~DirHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from handle gets -1, so only one destructor closes the descriptor.
DirHandle::DirHandle(DirHandle &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DirHandle &DirHandle::operator=(DirHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// O_NOFOLLOW refuses only a link as the last name of the path. An empty path or a failed open
// gives a handle whose descriptor is below 0, which the destructor does not close.
DirHandle DirHandle::open(const QString &path)
{
    if (path.isEmpty())
        return {};
    return DirHandle(::open(QFile::encodeName(path).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Up to two opens. If the first fails with ENOENT and create is set, mkdirat runs first; EEXIST
// from it still leads to the second open. Mode 0777 is reduced by the umask.
DirHandle DirHandle::child(const QString &name, bool create) const
{
    if (!isValid() || !isPlainName(name))
        return {};
    const QByteArray native = nativeName(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::openat(m_fd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return DirHandle(fd);
        if (errno != ENOENT || !create)
            return {};
        if (::mkdirat(m_fd, native.constData(), 0777) != 0 && errno != EEXIST)
            return {};
    }
    return {};
}

// Works on a duplicate, so this handle stays as it is. Empty parts (from "a//b" or a leading
// slash) are skipped, and "." or ".." fails in child. An empty path returns the duplicate.
DirHandle DirHandle::descend(const QString &relative, bool create) const
{
    if (!isValid())
        return {};
    DirHandle current(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current = current.child(part, create);
        if (!current.isValid())
            return {};
    }
    return current;
}

EntryKind DirHandle::kindOf(const QString &name) const
{
    if (!isValid() || !isPlainName(name))
        return EntryKind::Missing;
    return kindAt(m_fd, nativeName(name));
}

QList<DirEntry> DirHandle::entries() const
{
    QList<DirEntry> result;
    // fdopendir takes over the descriptor and closedir closes it, so a fresh one for "." is used
    // and m_fd stays open.
    const int fd = isValid() ? ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray native(entry->d_name);
        if (native == "." || native == "..")
            continue;
        DirEntry item;
        item.name = QFile::decodeName(native);
        switch (entry->d_type) {
        case DT_REG:
            item.kind = EntryKind::File;
            break;
        case DT_DIR:
            item.kind = EntryKind::Folder;
            break;
        case DT_LNK:
            item.kind = EntryKind::Link;
            break;
        // Some file systems give no type; it is then looked up without following links.
        case DT_UNKNOWN:
            item.kind = kindAt(m_fd, native);
            break;
        default:
            item.kind = EntryKind::Other;
            break;
        }
        result.append(item);
    }
    ::closedir(dir);
    std::sort(result.begin(), result.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return result;
}

// An unreadable folder gives false, not true. except names one entry to ignore; an empty except
// ignores nothing.
bool DirHandle::isEmpty(const QString &except) const
{
    const int fd = isValid() ? ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const QByteArray skipped = nativeName(except);
    bool empty = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray native(entry->d_name);
        if (native != "." && native != ".." && (skipped.isEmpty() || native != skipped)) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Refuses "", "." and "..", a separator, or a NUL, which would cut the name short in the C calls.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QByteArray nativeName(const QString &name)
{
    return QFile::encodeName(name);
}

mode_t currentUmask()
{
    // Reading it through umask() would change it for other threads for a moment.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            // The value after "Umask:" is parsed as octal, for example "0022" gives 022.
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(value & 0777);
            }
        }
    }
    // Fallback: set a mask, then put the old one back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Keeps only the 0777 bits, applies the umask and always adds owner read/write. Example: stored
// 0100777 with umask 022 gives 0755 | 0600 = 0755; stored 0 gives 0600.
mode_t allowedFileMode(std::uint32_t stored, mode_t umask)
{
    return (mode_t(stored) & 0777 & ~umask) | 0600;
}

// The same for folders with owner rwx. Example: stored 0555 with umask 077 gives 0500 | 0700 =
// 0700.
mode_t allowedFolderMode(std::uint32_t stored, mode_t umask)
{
    return (mode_t(stored) & 0777 & ~umask) | 0700;
}

// Resolves the target one part at a time against the link's folder under root, following links it
// meets there. An absolute target, ".." above root, an absolute link on the way or more than 40
// hops gives false. After a missing part the rest is only appended, and a later ".." fails.
bool linkStaysInside(const DirHandle &root, const QString &linkRelative, const QString &target)
{
    if (!root.isValid() || target.isEmpty() || target.contains(QChar(0)) ||
        target.startsWith(QLatin1Char('/')))
        return false;
    const std::optional<QString> link = safeRelativePath(linkRelative);
    if (!link)
        return false;
    // The folders holding the link: real folders, or the link could not be where it is.
    QStringList stack = link->split(QLatin1Char('/'));
    stack.removeLast();
    // Example: for link "a/b/l" it checks "a", then "a/b".
    for (qsizetype i = 1; i <= stack.size(); ++i) {
        if (kindAt(root.fd(), nativeName(stack.first(i).join(QLatin1Char('/')))) !=
            EntryKind::Folder)
            return false;
    }
    QStringList pending = target.split(QLatin1Char('/'));
    int hops = 0;
    bool missing = false;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (missing || stack.isEmpty())
                return false;
            stack.removeLast();
            continue;
        }
        if (missing) {
            stack.append(part);
            continue;
        }
        const QString relative =
            stack.isEmpty() ? part : stack.join(QLatin1Char('/')) + QLatin1Char('/') + part;
        const QByteArray native = nativeName(relative);
        struct stat st
        {};
        if (::fstatat(root.fd(), native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return false;
            missing = true;
            stack.append(part);
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++hops > kMaxLinkHops)
                return false;
            QByteArray buffer(4096, '\0');
            const ssize_t n =
                ::readlinkat(root.fd(), native.constData(), buffer.data(), size_t(buffer.size()));
            // Empty, absolute or possibly truncated (4096 bytes or more) link text fails.
            if (n <= 0 || n >= buffer.size() || buffer.at(0) == '/')
                return false;
            buffer.truncate(n);
            // The link's text takes the link's place and is read from the same folder. Example:
            // link "l" in "a" pointing to "../b" makes the pending parts "..", "b", then the rest.
            pending = QFile::decodeName(buffer).split(QLatin1Char('/')) + pending;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file only ends a path.
            for (const QString &rest : std::as_const(pending)) {
                if (!rest.isEmpty() && rest != QLatin1String("."))
                    return false;
            }
        }
        stack.append(part);
    }
    return true;
}

// Returns empty on error, for an empty link, or for text of 4096 bytes or more, where truncation
// cannot be ruled out.
QByteArray readLinkAt(const DirHandle &dir, const QString &name)
{
    QByteArray buffer(4096, '\0');
    const ssize_t n =
        ::readlinkat(dir.fd(), nativeName(name).constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
    return buffer;
}

// Copies a regular file's bytes, mode bits and times to a new name that must not exist (O_EXCL,
// mode 0600 while writing). A partial copy is unlinked on failure. A link fails at open; other
// non-regular files give EINVAL.
bool copyFileAt(const DirHandle &from, const QString &name, const DirHandle &to,
                const QString &newName)
{
    const int in =
        ::openat(from.fd(), nativeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st
    {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return false;
    }
    const QByteArray target = nativeName(newName);
    const int out = ::openat(to.fd(), target.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // Times are read before the copy, so reading the source does not change the copy's access
    // time.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool ok =
        copyBytes(in, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    const int saved = errno;
    ::close(in);
    // A write error can surface only at close. When only close fails, errno becomes EIO.
    const bool closed = ::close(out) == 0;
    if (!ok || !closed) {
        ::unlinkat(to.fd(), target.constData(), 0);
        errno = ok ? EIO : saved;
        return false;
    }
    return true;
}

// Renames within one file system and falls back to copy-then-delete for files and links. Without
// replace, an existing target gives EEXIST.
bool moveAt(const DirHandle &from, const QString &name, const DirHandle &to, const QString &newName,
            bool replace)
{
    if (!isPlainName(name) || !isPlainName(newName)) {
        errno = EINVAL;
        return false;
    }
    const QByteArray source = nativeName(name);
    const QByteArray target = nativeName(newName);
    if (replace) {
        if (::renameat(from.fd(), source.constData(), to.fd(), target.constData()) == 0)
            return true;
    } else {
        if (::renameat2(from.fd(), source.constData(), to.fd(), target.constData(),
                        RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the flag: check, then rename.
            if (kindAt(to.fd(), target) != EntryKind::Missing) {
                errno = EEXIST;
                return false;
            }
            if (::renameat(from.fd(), source.constData(), to.fd(), target.constData()) == 0)
                return true;
        }
    }
    // Only EXDEV goes on to the copy; any other failure keeps its errno.
    if (errno != EXDEV)
        return false;
    return moveAcrossDevices(from, name, to, newName, replace);
}

} // namespace bc::pathsafety
