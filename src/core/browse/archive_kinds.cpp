/*
 * Maps file names to the archive types in the type list: whether a name is ".arc", whether its
 * archive can be updated, and the position of its type in the list.
 */
#include "core/browse/archive_kinds.h"

#include "core/util/path_utils.h"

namespace bc {

const QStringList &archiveTypeList()
{
    // The position in this list is what archTypeIndexOfExt returns, so reordering the list changes
    // those indices.
    static const QStringList types{
        QStringLiteral("7z"),  QStringLiteral("zip"),   QStringLiteral("rar"),
        QStringLiteral("arc"), QStringLiteral("bzip2"), QStringLiteral("gzip"),
        QStringLiteral("tar"), QStringLiteral("wim"),   QStringLiteral("xz")};
    return types;
}

bool isArcExt(const QString &fileName)
{
    return hasExtension(fileName, QStringLiteral(".arc"));
}

bool isUpdatableArchiveExt(const QString &fileName, bool withSingleStream)
{
    const QString ext = fileExtension(fileName);
    static const QStringList always{".arc", ".7z", ".zip", ".rar", ".tar", ".wim"};
    static const QStringList single{".bzip2", ".gzip", ".xz"};
    // Single-stream extensions count only when the caller allows them. "a.xz" is updatable only
    // with withSingleStream set.
    return always.contains(ext) || (withSingleStream && single.contains(ext));
}

int archTypeIndexOfExt(const QString &fileName)
{
    const QString ext = fileExtension(fileName);
    const QStringList &types = archiveTypeList();
    for (int i = 0; i < types.size(); ++i)
        if (u'.' + types.at(i) == ext)
            return i;
    return -1;
}

} // namespace bc
