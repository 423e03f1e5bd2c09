/*
 * Derives archive names for the add dialog. It swaps extensions on the last path component,
 * proposes a name for a selection, renames when the type changes, picks the type to show after
 * browsing, and plans the work name for a rar add. Single-stream types name the archive after one
 * file, so several functions branch on isSingleStreamType.
 */
#include "core/engine/add/add_archive_names.h"

#include "core/engine/add/add_type_options.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

namespace {

// Position of the extension's dot in `name`, or -1.
qsizetype extensionDot(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // In "dir.v2/file" the dot at 3 comes before the slash at 6, so there is no extension. In
    // ".profile" the dot sits right after slash -1, so there is none either.
    if (dot <= slash + 1) // no dot in the last component, or only a leading one
        return -1;
    return dot;
}

QString lastComponent(const QString &path)
{
    const QString trimmed = excludeTrailingBackslashes(path);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

} // namespace

QString changeFileExt(const QString &name, const QString &dotExt)
{
    return removeFileExt(name) + dotExt;
}

QString removeFileExt(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString proposedArchiveName(const OwningList<ViewRow> &selection, const QString &folder,
                            const QString &prefix, const QString &typeText)
{
    if (selection.empty() || !selection.front())
        return {};
    const QString type = typeText.trimmed();
    const QString dotType = u'.' + type;
    const bool singleStream = isSingleStreamType(type);
    const ViewRow &first = *selection.front();
    QString name;
    // One plain file with type 7z: report.txt becomes report.7z. A single folder or single-stream
    // type appends, so a.txt with gzip becomes a.txt.gzip. Several items take the folder's name,
    // but with a single-stream type they take the first name with .arc.
    if (selection.size() == 1 && !first.isFolder && !singleStream)
        name = changeFileExt(first.name, dotType);
    else if (selection.size() == 1)
        name = first.name + dotType;
    else if (!singleStream)
        name = lastComponent(folder) + dotType;
    else
        name = changeFileExt(first.name, QStringLiteral(".arc"));
    return prefix.isEmpty() ? name : joinPath(prefix, name);
}

QString archiveNameForTypeChange(const QString &archiveEdit, const QString &firstEntry,
                                 const QString &previousType, const QString &newType)
{
    const QString dotType = u'.' + newType.trimmed();
    // A single-stream type always rebuilds the name from the first entry and keeps only the edit's
    // folder part.
    if (isSingleStreamType(newType)) {
        const qsizetype slash = archiveEdit.lastIndexOf(u'/');
        const QString folderPart = slash < 0 ? QString() : archiveEdit.left(slash + 1);
        return folderPart + firstEntry + dotType;
    }
    if (archiveEdit.isEmpty())
        return archiveEdit;
    if (!isSingleStreamType(previousType))
        return changeFileExt(archiveEdit, dotType);
    // Leaving a single-stream type strips two extensions: file.txt.gzip loses .gzip and .txt,
    // giving file.7z.
    return changeFileExt(removeFileExt(archiveEdit), dotType);
}

int typeIndexAfterBrowse(const QString &chosenFile, const QStringList &shownTypes, int currentIndex)
{
    const QString ext = fileExtension(chosenFile);
    // Only the current type is matched ignoring case; the loop below compares exactly.
    if (currentIndex >= 0 && currentIndex < shownTypes.size() &&
        ext.compare(u'.' + shownTypes.at(currentIndex), Qt::CaseInsensitive) == 0)
        return currentIndex;
    for (int i = 0; i < shownTypes.size(); ++i)
        if (u'.' + shownTypes.at(i) == ext)
            return i;
    return -1;
}

QString archivePathFromEdit(const QString &editText, const QString &folder)
{
    const QString text = editText.trimmed();
    if (QDir::isAbsolutePath(text))
        return text;
    return joinPath(folder, text);
}

RarDetour planRarDetour(const QString &userName)
{
    RarDetour plan;
    plan.userName = userName;
    plan.moveUserFileFirst = QFileInfo::exists(userName);
    plan.workName = changeFileExt(userName, QStringLiteral(".zip"));
    if (QFileInfo::exists(plan.workName)) {
        const QString folder = QFileInfo(userName).absolutePath();
        plan.workName = makeUniqueTempName(QStringLiteral("1.zip"), folder);
    }
    return plan;
}

} // namespace bc
