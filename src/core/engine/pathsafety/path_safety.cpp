/*
 * Turns archive entry names into clean relative paths and checks paths and link targets against an
 * extraction root. Entry names first get a fast check and are rebuilt only when that fails.
 * Containment is tested either on cleaned absolute strings or, in the resolved variant, after
 * following links through the part of each path that already exists. Link targets are screened
 * here for absolute and drive-letter forms and then handed to linkStaysInside, which resolves them
 * below a folder held open.
 */
#include "core/engine/pathsafety/path_safety.h"

#include "core/engine/pathsafety/dir_handle.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace bc::pathsafety {

namespace {

bool isDriveLetterPrefix(const QString &s)
{
    // Only an ASCII letter followed by a colon counts, so "C:" and "C:x" match and "é:x" does not.
    return s.size() >= 2 && s.at(1) == QLatin1Char(':') && s.at(0).isLetter() &&
           s.at(0).unicode() < 128;
}

// Whether the path is already what safeRelativePath() makes of it: no "\\", NUL or drive
// letter, and only plain components (none empty, "." or ".."). Most entries are, and are
// then kept without a copy.
bool isCleanRelative(const QString &path)
{
    const qsizetype size = path.size();
    if (size == 0 || isDriveLetterPrefix(path))
        return false;
    const QChar *chars = path.constData();
    qsizetype start = 0;
    // The loop runs one step past the end with a virtual "/", so the last component is checked
    // like the others; "a/./b" fails at the second "/" because that component is ".".
    for (qsizetype i = 0; i <= size; ++i) {
        const char16_t c = i < size ? chars[i].unicode() : u'/';
        if (c == 0 || c == u'\\')
            return false;
        if (c != u'/')
            continue;
        const qsizetype length = i - start;
        // A length of 0 covers a leading "/", a doubled "//" and a trailing "/".
        if (length == 0 ||
            (chars[start] == u'.' && (length == 1 || (length == 2 && chars[start + 1] == u'.'))))
            return false;
        start = i + 1;
    }
    return true;
}

QString absoluteClean(const QString &path)
{
    // Relative paths are taken against the process's current folder.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

// Resolves the longest existing prefix of path through links and appends the
// rest, which cannot hold links because it does not exist yet. A dangling link
// counts as missing: it is kept by name and never followed.
QString resolveExistingPrefix(const QString &path)
{
    QString current = absoluteClean(path);
    QStringList tail;
    while (true) {
        const QFileInfo info(current);
        // Walks up until something exists: for "/a/b/new/file" where only "/a/b" exists, the
        // result is the canonical form of "/a/b" followed by "new/file". QFileInfo::exists is
        // false for a dangling link, which is why such a link counts as missing.
        if (info.exists()) {
            QString result = info.canonicalFilePath();
            // canonicalFilePath is empty when resolution fails; the empty result makes callers
            // refuse.
            if (result.isEmpty())
                return {};
            for (const QString &part : std::as_const(tail))
                result +=
                    (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
            return result;
        }
        // Nothing on the way up exists, not even the root, so no path is returned.
        if (current == QLatin1String("/"))
            return {};
        tail.prepend(info.fileName());
        current = info.path();
    }
}

} // namespace

std::optional<QString> safeRelativePath(const QString &entryPath)
{
    // Returned as it is, without building a copy.
    if (isCleanRelative(entryPath))
        return entryPath;
    if (entryPath.contains(QChar(0)))
        return std::nullopt;
    QString path = entryPath;
    // For example "C:\dir\.\f" becomes "C:/dir/./f", then "dir/./f" once the drive letter and the
    // leading "/" are dropped, and "dir/f" after the loop below.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:/x", "C:x" and "//server/share/x" all become relative.
    while (!path.isEmpty() && path.at(0) == QLatin1Char('/'))
        path.remove(0, 1);
    if (isDriveLetterPrefix(path))
        path.remove(0, 2);

    QStringList kept;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // Any ".." is refused rather than resolved, even one that would stay inside, as in
        // "a/../b".
        if (part == QLatin1String(".."))
            return std::nullopt;
        kept.append(part);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QLatin1Char('/'));
}

bool isInside(const QString &root, const QString &candidate)
{
    if (root.isEmpty() || candidate.isEmpty())
        return false;
    const QString r = absoluteClean(root);
    const QString c = absoluteClean(candidate);
    if (c == r)
        return true;
    // The trailing "/" stops "/rootx" from counting as inside "/root".
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return c.startsWith(prefix);
}

bool isInsideResolved(const QString &root, const QString &candidate)
{
    const QString r = resolveExistingPrefix(root);
    const QString c = resolveExistingPrefix(candidate);
    // If either path cannot be resolved, the answer is false.
    if (r.isEmpty() || c.isEmpty())
        return false;
    return isInside(r, c);
}

bool isSafeLinkTarget(const QString &root, const QString &linkPath, const QString &target)
{
    // The root is resolved through links first, because the caller chose it; DirHandle::open then
    // refuses only a link at the folder itself.
    const QString rootReal = QFileInfo(root).canonicalFilePath();
    if (rootReal.isEmpty())
        return false;
    return isSafeLinkTarget(DirHandle::open(rootReal), linkPath, target);
}

bool isSafeLinkTarget(const DirHandle &root, const QString &linkPath, const QString &target)
{
    // These forms are refused before any resolution: "/x", "\x", "C:x", an empty target and
    // anything holding NUL.
    if (target.isEmpty() || target.contains(QChar(0)) || QDir::isAbsolutePath(target) ||
        target.startsWith(QLatin1Char('\\')) || isDriveLetterPrefix(target))
        return false;
    return linkStaysInside(root, linkPath, target);
}

} // namespace bc::pathsafety
