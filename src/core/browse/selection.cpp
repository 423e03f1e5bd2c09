#include "core/browse/selection.h"

#include "core/util/path_utils.h"

#include "core/engine/console/command_lines.h"
#include "core/platform/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace bc {

namespace {

std::unique_ptr<TFilesFlat> copyOf(const TFilesFlat &row)
{
    return std::make_unique<TFilesFlat>(row);
}

} // namespace

bool isParentRowName(const TFilesFlat &row)
{
    return row.Name == kParentRowName;
}

OwningList<TFilesFlat> GetSelectedFileList(const QList<PFilesFlat> &selectedRows, TSelectCase nCase,
                                           bool addPathToSelection, const QString &currentFolder,
                                           bool fsMode)
{
    OwningList<TFilesFlat> out;
    const QString folder = currentFolder.trimmed();
    for (PFilesFlat row : selectedRows) {
        if (row->Name == QLatin1String(".") || isParentRowName(*row))
            continue;
        const bool keep = nCase == TSelectCase::FilesAndFolders ||
                          (nCase == TSelectCase::OnlyFiles && !row->isFolder) ||
                          (nCase == TSelectCase::OnlyFolders && row->isFolder);
        if (!keep)
            continue;
        auto copy = copyOf(*row);
        if (addPathToSelection && !folder.isEmpty())
            copy->Name = ExcludeTrailingBackslashes(folder) + u'/' + copy->Name;
        if (!fsMode && copy->isFolder)
            copy->Name += QStringLiteral("/*");
        out.push_back(std::move(copy));
    }
    return out;
}

OwningList<TFilesFlat> CopySelectedEntries(const QList<PFilesFlat> &selectedRows)
{
    OwningList<TFilesFlat> out;
    for (PFilesFlat row : selectedRows)
        if (!isParentRowName(*row))
            out.push_back(copyOf(*row));
    return out;
}

QString MakeListFile(const OwningList<TFilesFlat> &selectedList, const QString &currentDir,
                     const QString &lstFileName)
{
    const QString argument = console::listFileArgument(lstFileName);
    if (selectedList.empty())
        return argument;
    const bool fullPaths = platform::isBareDriveRoot(currentDir);
    const QString dir = ExcludeTrailingBackslashes(currentDir);

    QString text;
    for (const auto &row : selectedList) {
        text += fullPaths ? dir + u'/' + row->Name : row->Name;
        text += QStringLiteral("\r\n");
    }
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    QDir().mkpath(QFileInfo(lstFileName).absolutePath());
    QSaveFile file(lstFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return argument;
}

} // namespace bc
