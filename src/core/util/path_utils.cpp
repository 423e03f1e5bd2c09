/*
 * Pure string helpers for paths separated by '/', touching no file; only systemTempPath reaches
 * the platform layer.
 */
#include "core/util/path_utils.h"

#include "core/platform/known_folders.h"

namespace bc {

namespace {
constexpr QChar kSeparator = u'/';
}

QString systemTempPath()
{
    return platform::systemTempPath();
}

QString excludeTrailingBackslashes(const QString &path)
{
    qsizetype end = path.size();
    // Every trailing separator goes: "a//" gives "a", and "/" gives "".
    while (end > 0 && path.at(end - 1) == kSeparator)
        --end;
    return path.left(end);
}

QString folderPathText(const QString &path)
{
    const QString trimmed = excludeTrailingBackslashes(path);
    // Brings back the root: "//" trims to "" but starts with a separator, so "/" is returned,
    // while "" stays "".
    return trimmed.isEmpty() && path.startsWith(kSeparator) ? QString(kSeparator) : trimmed;
}

QString excludeOneTrailingBackslash(const QString &text)
{
    if (text.endsWith(kSeparator))
        return text.chopped(1);
    return text;
}

void stripTrailingChar(QString &text, QChar ch)
{
    while (!text.isEmpty() && text.back() == ch)
        text.chop(1);
}

QString firstPathComponent(const QString &path)
{
    const qsizetype pos = path.indexOf(kSeparator);
    return pos < 0 ? path : path.left(pos);
}

QString fileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(kSeparator);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot before the last separator belongs to a folder, so "v1.2/file" has no extension, while
    // ".bashrc" gives ".bashrc".
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot);
}

bool hasExtension(const QString &fileName, const QString &dotExtLower)
{
    return fileExtension(fileName).toLower() == dotExtLower;
}

QString joinPath(const QString &folder, const QString &name)
{
    // An empty folder still gets a separator, so joinPath("", "x") is "/x".
    if (folder.endsWith(kSeparator))
        return folder + name;
    return folder + kSeparator + name;
}

} // namespace bc
