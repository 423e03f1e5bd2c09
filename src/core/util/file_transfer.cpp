/*
 * Copies, moves and removes files, symbolic links and folder trees with POSIX calls, and reports
 * failures as text through an optional error pointer. A copy is written under a hidden sibling
 * temporary name, then linked or renamed into place. This leaves an existing target untouched if
 * the copy fails. A move is a rename or link on one file system, and a copy followed by deletion
 * across file systems.
 */
#include "core/util/file_transfer.h"

#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::transfer {

namespace {

void setError(QString *error, const QString &text)
{
    // Every error pointer may be null; the text is then dropped.
    if (error)
        *error = text;
}

QString errnoText(const QString &what, const QString &path)
{
    // Reads errno when called, so it has to follow the failing call directly.
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)));
}

bool lstatPath(const QString &path, struct stat &st)
{
    // lstat does not follow links, so a dangling link still counts as an existing entry.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The link's own text, so a relative link stays relative where it is recreated.
bool copyLink(const QString &source, const QString &target)
{
    QByteArray buffer(4096, '\0');
    const ssize_t n =
        ::readlink(QFile::encodeName(source).constData(), buffer.data(), size_t(buffer.size()));
    // A result that fills the whole buffer may be cut short, so it is refused along with errors.
    if (n <= 0 || n >= buffer.size())
        return false;
    buffer.truncate(n);
    return ::symlink(buffer.constData(), QFile::encodeName(target).constData()) == 0;
}

// A temporary name beside `target`, so a rename from it stays on one file system.
QString siblingTempName(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    QString candidate;
    // Draws new random names until one is unused.
    do {
        candidate =
            joinPath(folder, QStringLiteral(".bc-") + randomNameChars(8) + QStringLiteral(".part"));
    } while (entryExists(candidate));
    return candidate;
}

bool renameReplacing(const QString &source, const QString &target, QString *error)
{
    // rename replaces an existing target in one step, but it fails across file systems.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    setError(error, errnoText(QStringLiteral("Cannot move to"), target));
    return false;
}

bool isCrossDevice(const QString &source, const QString &targetFolder)
{
    struct stat a
    {};
    struct stat b
    {};
    if (!lstatPath(source, a) || ::stat(QFile::encodeName(targetFolder).constData(), &b) != 0)
        return false;
    return a.st_dev != b.st_dev;
}

} // namespace

bool entryExists(const QString &path)
{
    struct stat st
    {};
    return lstatPath(path, st);
}

bool isPlainDir(const QString &path)
{
    struct stat st
    {};
    // Uses lstat, so a link to a folder is not a plain folder and is handled as a link.
    return lstatPath(path, st) && S_ISDIR(st.st_mode);
}

bool copyFile(const QString &source, const QString &target, bool replace, QString *error)
{
    if (!replace && entryExists(target)) {
        setError(error, QStringLiteral("Target exists: %1").arg(target));
        return false;
    }
    // Copy under a temporary name first: the old target survives a failed copy.
    const QString temp = siblingTempName(target);
    if (!QFile::copy(source, temp)) {
        QFile::remove(temp);
        setError(error, QStringLiteral("Cannot copy %1 to %2").arg(source, target));
        return false;
    }
    if (!replace) {
        // link fails if the target appeared after the check above, so it never overwrites.
        // Removing the temporary name afterwards leaves the data under the target name only.
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) !=
            0) {
            setError(error, errnoText(QStringLiteral("Cannot create"), target));
            QFile::remove(temp);
            return false;
        }
        QFile::remove(temp);
        return true;
    }
    if (!renameReplacing(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool moveFile(const QString &source, const QString &target, bool replace, QString *error)
{
    const QString targetFolder = QFileInfo(target).absolutePath();
    // Across file systems a link is recreated from its own text, and other entries are copied; the
    // source is deleted only after a successful copy.
    if (isCrossDevice(source, targetFolder)) {
        if (QFileInfo(source).isSymLink()) {
            if (!replace && entryExists(target)) {
                setError(error, QStringLiteral("Target exists: %1").arg(target));
                return false;
            }
            const QString temp = siblingTempName(target);
            if (!copyLink(source, temp) || !renameReplacing(temp, target, error)) {
                QFile::remove(temp);
                // This message replaces any more specific text that renameReplacing set.
                setError(error, QStringLiteral("Cannot move %1 to %2").arg(source, target));
                return false;
            }
        } else if (!copyFile(source, target, replace, error)) {
            return false;
        }
        if (!QFile::remove(source)) {
            // The copy is already in place, so on this failure both the source and the target
            // exist.
            setError(error, QStringLiteral("Cannot delete %1 after copying it").arg(source));
            return false;
        }
        return true;
    }
    if (replace)
        return renameReplacing(source, target, error);
    // link + unlink refuses an existing target without a window for a race.
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
        if (::unlink(QFile::encodeName(source).constData()) != 0) {
            setError(error, errnoText(QStringLiteral("Cannot delete"), source));
            return false;
        }
        return true;
    }
    if (errno == EEXIST) {
        setError(error, QStringLiteral("Target exists: %1").arg(target));
        return false;
    }
    // File systems without hard links: check, then rename.
    if (entryExists(target)) {
        setError(error, QStringLiteral("Target exists: %1").arg(target));
        return false;
    }
    return renameReplacing(source, target, error);
}

bool copyTree(const QString &source, const QString &target, QString *error)
{
    // mkdir fails when the target already exists, so a tree is never merged into an existing
    // folder.
    if (!QDir().mkdir(target)) {
        setError(error, QStringLiteral("Cannot create folder %1").arg(target));
        return false;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString to = joinPath(target, entry.fileName());
        // Links, including links to folders, are recreated as links. Files are copied without
        // replacing, so a clash inside the tree stops the copy.
        const bool ok = isPlainDir(entry.filePath())
                            ? copyTree(entry.filePath(), to, error)
                            : (entry.isSymLink() ? copyLink(entry.filePath(), to)
                                                 : copyFile(entry.filePath(), to, false, error));
        if (!ok) {
            // copyLink sets no text, so a generic message is filled in only when nothing more
            // specific was written.
            if (error && error->isEmpty())
                *error = QStringLiteral("Cannot copy %1").arg(entry.filePath());
            return false;
        }
    }
    return true;
}

bool moveTree(const QString &source, const QString &target, QString *error)
{
    // Checked first because rename on POSIX can replace an empty folder.
    if (entryExists(target)) {
        setError(error, QStringLiteral("Target exists: %1").arg(target));
        return false;
    }
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        setError(error, errnoText(QStringLiteral("Cannot move to"), target));
        return false;
    }
    if (!copyTree(source, target, error)) {
        // The partial copy is removed so that a failed move leaves only the source.
        removeTree(target);
        return false;
    }
    if (!removeTree(source)) {
        setError(error, QStringLiteral("Cannot delete %1 after copying it").arg(source));
        return false;
    }
    return true;
}

bool removeTree(const QString &path)
{
    // A link, even a link to a folder, is removed as a file, so a link's target is never entered.
    if (!isPlainDir(path))
        return QFile::remove(path);
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        removeTree(entry.filePath()); // go on: delete as much as possible
    // rmdir fails if any child could not be removed, so the result reports whether the whole tree
    // went.
    return QDir().rmdir(path);
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    // Canonical paths resolve links and dots; a path that does not exist gives an empty text and
    // therefore false.
    const QString a = QFileInfo(inner).canonicalFilePath();
    const QString b = QFileInfo(outer).canonicalFilePath();
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || a.startsWith(joinPath(b, QString()));
}

} // namespace bc::transfer
