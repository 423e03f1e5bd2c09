/*
 * Works out the per-user working folder and its view subfolder, and keeps that view folder
 * private. The folder is created with mode 0700, checked with lstat to be a real folder owned by
 * the effective user, and tightened when group or others have access. privateUserTmpDir falls back
 * to the default cache location when the stored folder fails that check. cleanViewFolder empties
 * the folder only after the same ownership check.
 */
#include "core/settings/working_paths.h"

#include "core/platform/known_folders.h"
#include "core/util/file_transfer.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace bc {

namespace {

QString workingFolderBelow(const QString &localAppData)
{
    return excludeTrailingBackslashes(localAppData) + QStringLiteral("/Temp");
}

// mkdir -p with 0700 for every folder it makes; folders that exist keep their mode.
bool makePrivatePath(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(path));
    // The search starts at index 1, so the root slash never yields an empty mkdir; e.g. /a/b makes
    // /a, then /a/b.
    for (qsizetype slash = encoded.indexOf('/', 1);; slash = encoded.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? encoded : encoded.left(slash);
        // EEXIST is accepted for every prefix, so existing parents pass unchanged; whether the
        // last one is really a folder is left to isOwnFolder.
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

// A real folder (lstat: a link is refused), owned by this user.
bool isOwnFolder(const QString &path, struct stat *st)
{
    // lstat does not follow a final symlink, so a link to a folder is not S_ISDIR and is refused.
    return ::lstat(QFile::encodeName(path).constData(), st) == 0 && S_ISDIR(st->st_mode) &&
           st->st_uid == ::geteuid();
}

} // namespace

QString userTmpDir()
{
    // A stored but empty shell folder counts as none.
    if (auto local = platform::shellFolderFromRegistry(QStringLiteral("Local AppData"));
        local && !local->isEmpty())
        return workingFolderBelow(*local);
    return workingFolderBelow(platform::shellFolder(QStringLiteral("Local AppData")));
}

QString viewFolder(const QString &userTmpDir)
{
    return excludeTrailingBackslashes(userTmpDir) + QStringLiteral("/Tmp_view");
}

bool ensureViewFolder(const QString &userTmpDir)
{
    const QString view = viewFolder(userTmpDir);
    // A relative path would resolve against the current directory, so it is refused before
    // anything is made.
    if (!QDir::isAbsolutePath(view) || !makePrivatePath(view))
        return false;
    struct stat st
    {};
    if (!isOwnFolder(view, &st))
        return false;
    // Clears group and other bits only when some are set; e.g. mode 0755 gives 0755 & 077 = 055,
    // so it is reset to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(view).constData(), 0700) != 0)
        return false;
    return true;
}

QString privateUserTmpDir()
{
    const QString chosen = userTmpDir();
    if (ensureViewFolder(chosen))
        return chosen;
    // A stored folder that another user holds, or a link planted there: our own cache.
    const QString own =
        workingFolderBelow(platform::defaultShellFolder(QStringLiteral("Local AppData")));
    ensureViewFolder(own);
    return own;
}

QString startFolder()
{
    return platform::desktopFolder();
}

bool isOnlyRunningCopy(const QStringList &processNames, const QString &ownName)
{
    // Counts matches, so a list without this program (zero) and two or more copies both give
    // false.
    int copies = 0;
    for (const QString &name : processNames)
        if (name.compare(ownName, Qt::CaseInsensitive) == 0)
            ++copies;
    return copies == 1;
}

void cleanViewFolder(const QString &userTmpDir)
{
    const QString view = viewFolder(userTmpDir);
    struct stat st
    {};
    if (!isOwnFolder(view, &st))
        return;
    // Hidden and System widen the listing to dotfiles and special files; NoDotAndDotDot keeps .
    // and .. out.
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : QDir(view).entryInfoList(filters))
        transfer::removeTree(entry.filePath()); // a link goes as a link
}

} // namespace bc
