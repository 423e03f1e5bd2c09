#include "core/browse/disk_changes.h"

#include "core/browse/entry_names.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::DiskChanges", text);
}

class FolderHandle
{
public:
    explicit FolderHandle(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool statEntry(int dirFd, const QByteArray &name, struct stat &st)
{
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folder holds an entry of exactly this name, as opposed to one that a file
// system ignoring case only finds under it.
bool listsExactName(int dirFd, const QByteArray &name)
{
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return true; // cannot tell: treat it as another entry, which is never replaced unasked
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return true;
    }
    bool found = false;
    while (const dirent *e = ::readdir(dir)) {
        if (name == e->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Never replaces: the check and the move are one step, so an entry that appears in
// between is not destroyed either.
bool renameNoReplace(int dirFd, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the best that remains is to look first.
    struct stat st
    {};
    if (statEntry(dirFd, to, st)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dirFd, from.constData(), dirFd, to.constData()) == 0;
}

// A file system that ignores case sees the new name as the entry itself; the rename
// goes through a free temporary name so the stored spelling changes.
bool renameCaseOnly(int dirFd, const QByteArray &from, const QByteArray &to)
{
    QByteArray temp;
    struct stat st
    {};
    do {
        temp = QFile::encodeName(QStringLiteral(".bc-rename-") + randomNameChars(8));
    } while (statEntry(dirFd, temp, st));
    if (!renameNoReplace(dirFd, from, temp))
        return false;
    if (renameNoReplace(dirFd, temp, to))
        return true;
    const int reason = errno;
    ::renameat(dirFd, temp.constData(), dirFd, from.constData());
    errno = reason;
    return false;
}

DiskRenameResult failed(QString *error, const QString &path)
{
    if (error)
        *error = tr("Cannot rename %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    return DiskRenameResult::Failed;
}

bool isSameFolder(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The trash folder that holds a trashed entry's "files" folder.
QString trashOf(const QString &where)
{
    return QFileInfo(QFileInfo(where).path()).path();
}

// Where the desktop trash keeps trashed entries: the home trash, or
// the trash of the entry's own file system at its top.
bool isInTrash(const QString &where)
{
    if (QFileInfo(QFileInfo(where).path()).fileName() != u"files")
        return false;
    const QString trash = trashOf(where);
    const QString uid = QString::number(::getuid());
    const QString top = QStorageInfo(trash).rootPath();
    return isSameFolder(trash,
                        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Trash")) ||
           isSameFolder(trash, joinPath(top, QStringLiteral(".Trash-") + uid)) ||
           isSameFolder(trash, joinPath(top, QStringLiteral(".Trash/") + uid));
}

// An entry that went somewhere else goes back, with the record written beside it.
void putBack(const QString &where, const QString &original)
{
    const QByteArray from = QFile::encodeName(where);
    const QByteArray to = QFile::encodeName(original);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        QFile::remove(trashOf(where) + QStringLiteral("/info/") + QFileInfo(where).fileName() +
                      QStringLiteral(".trashinfo"));
}

} // namespace

QStringList moveEntriesToTrash(const QString &folder, const QStringList &names)
{
    // Without the data folder the home trash cannot be made, and Qt then files the entry
    // under "files" in the working folder and calls that a success.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QStringList stayed;
    for (const QString &name : names) {
        struct stat st
        {};
        const QString path = joinPath(folder, name);
        QString where;
        if (!isSingleEntryName(name) || ::lstat(QFile::encodeName(path).constData(), &st) != 0 ||
            !QFile::moveToTrash(path, &where)) {
            stayed << name;
        } else if (!isInTrash(where)) {
            putBack(where, path);
            stayed << name;
        }
    }
    return stayed;
}

DiskRenameResult renameEntryOnDisk(const QString &folder, const QString &oldName,
                                   const QString &newName, const ReplaceQuestion &askReplace,
                                   QString *error)
{
    if (!isValidNewEntryName(newName) || !isSingleEntryName(oldName))
        return DiskRenameResult::InvalidName;
    if (newName == oldName)
        return DiskRenameResult::Unchanged;
    const QString oldPath = joinPath(folder, oldName);
    FolderHandle dir(folder);
    if (dir.fd() < 0)
        return failed(error, oldPath);
    const QByteArray from = QFile::encodeName(oldName);
    const QByteArray to = QFile::encodeName(newName);

    struct stat source
    {};
    if (!statEntry(dir.fd(), from, source))
        return errno == ENOENT ? DiskRenameResult::SourceMissing : failed(error, oldPath);
    if (renameNoReplace(dir.fd(), from, to))
        return DiskRenameResult::Renamed;
    if (errno != EEXIST)
        return failed(error, oldPath);

    struct stat target
    {};
    if (!statEntry(dir.fd(), to, target))
        return failed(error, oldPath);
    const bool sameFile = sameInode(source, target);
    if (sameFile && !listsExactName(dir.fd(), to))
        return renameCaseOnly(dir.fd(), from, to) ? DiskRenameResult::Renamed
                                                  : failed(error, oldPath);
    if (S_ISDIR(source.st_mode) || S_ISDIR(target.st_mode) || !askReplace)
        return DiskRenameResult::TargetExists;
    if (!askReplace(joinPath(folder, newName)))
        return DiskRenameResult::Declined;
    // Two links of one file: renaming would leave both, so the old name just goes.
    if (sameFile)
        return ::unlinkat(dir.fd(), from.constData(), 0) == 0 ? DiskRenameResult::Renamed
                                                              : failed(error, oldPath);
    if (::renameat(dir.fd(), from.constData(), dir.fd(), to.constData()) != 0)
        return failed(error, oldPath);
    return DiskRenameResult::Renamed;
}

} // namespace bc
