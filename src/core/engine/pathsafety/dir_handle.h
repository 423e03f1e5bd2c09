#pragma once

// Folders held open by descriptor. Everything extraction writes is addressed relative to
// such a handle, one plain name at a time and never through a symbolic link, so a link
// that appears below the root (planted by an archive or already there) cannot redirect a
// write out of it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/types.h>

namespace bc::pathsafety {

enum class EntryKind
{
    Missing,
    File,
    Folder, // a real folder, never a link to one
    Link,
    Other,
};

struct DirEntry
{
    QString name;
    EntryKind kind = EntryKind::Other;
};

class DirHandle
{
public:
    DirHandle() = default;
    explicit DirHandle(int fd) : m_fd(fd) {}
    ~DirHandle();
    DirHandle(DirHandle &&other) noexcept;
    DirHandle &operator=(DirHandle &&other) noexcept;
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // The folder at `path`. Links in the path leading to it are the user's choice and are
    // followed; the folder itself must not be a link.
    static DirHandle open(const QString &path);

    // A real folder directly inside, made when missing and `create` is set. Invalid when
    // the name is not a plain name or something other than a real folder sits there.
    DirHandle child(const QString &name, bool create = false) const;
    // Each component of a relative path in turn, as child().
    DirHandle descend(const QString &relative, bool create = false) const;

    EntryKind kindOf(const QString &name) const;
    // The folder's entries without "." and "..", sorted by name.
    QList<DirEntry> entries() const;
    // True when the folder holds nothing but an entry named `except` (when given); reads
    // no further than the first other entry.
    bool isEmpty(const QString &except = QString()) const;

private:
    int m_fd = -1;
};

// One component: not empty, not "." or "..", no "/" and no NUL.
bool isPlainName(const QString &name);
QByteArray nativeName(const QString &name);

// The process's file creation mask, read without changing it.
mode_t currentUmask();
// Stored permission bits as they may be applied: never more than the umask allows, and
// the owner keeps read and write (and search on folders) so a later run can replace them.
mode_t allowedFileMode(std::uint32_t stored, mode_t umask);
mode_t allowedFolderMode(std::uint32_t stored, mode_t umask);

// True when a symbolic link at `linkRelative` (a relative path below root whose folders
// exist) pointing to `target` leads to a place inside root. The target is resolved as the
// system will: through every link already below root (made by this run or there before),
// one component at a time. Absolute targets, ".." above root, links leading out, loops,
// and ".." after a component that does not exist yet (a later link there could change
// its meaning) are refused.
bool linkStaysInside(const DirHandle &root, const QString &linkRelative, const QString &target);

// Reads the target of the link `name` in `dir`; empty when it is no link.
QByteArray readLinkAt(const DirHandle &dir, const QString &name);

// Copies the regular file `name` of `from` (never through a link) to the new file
// `newName` in `to`, with its permission bits and modification time. The new name must
// be free. False (errno set) on failure, with nothing left under the new name.
bool copyFileAt(const DirHandle &from, const QString &name, const DirHandle &to,
                const QString &newName);

// Moves `name` of `from` to `newName` in `to` without following links. Without `replace`
// an existing entry at the new name is never touched and the move fails (EEXIST); with it
// a file or link there is replaced atomically. Across file systems a file is copied and
// the original removed.
bool moveAt(const DirHandle &from, const QString &name, const DirHandle &to, const QString &newName,
            bool replace);

} // namespace bc::pathsafety
