/*
 * Turns the view's selected rows into owned copies for an operation and writes a list of names for
 * the console archiver. selectedEntries filters and rewrites the names, while copySelectedEntries
 * copies them unchanged. makeListFile takes either result and returns the argument built by
 * console::listFileArgument.
 */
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

std::unique_ptr<ViewRow> copyOf(const ViewRow &row)
{
    return std::make_unique<ViewRow>(row);
}

} // namespace

bool isParentRowName(const ViewRow &row)
{
    return row.name == kParentRowName;
}

OwningList<ViewRow> selectedEntries(const QList<ViewRow *> &selectedRows, SelectionFilter nCase,
                                    bool addPathToSelection, const QString &currentFolder,
                                    bool fsMode)
{
    OwningList<ViewRow> out;
    const QString folder = currentFolder.trimmed();
    for (ViewRow *row : selectedRows) {
        // Rows are matched by name alone, so any row named "." or ".." is dropped, whether it is a
        // folder or not.
        if (row->name == QLatin1String(".") || isParentRowName(*row))
            continue;
        const bool keep = nCase == SelectionFilter::FilesAndFolders ||
                          (nCase == SelectionFilter::OnlyFiles && !row->isFolder) ||
                          (nCase == SelectionFilter::OnlyFolders && row->isFolder);
        if (!keep)
            continue;
        auto copy = copyOf(*row);
        // A current folder that is blank after trimming adds no prefix.
        if (addPathToSelection && !folder.isEmpty())
            copy->name = excludeTrailingBackslashes(folder) + u'/' + copy->name;
        if (!fsMode && copy->isFolder)
            copy->name += QStringLiteral("/*");
        out.push_back(std::move(copy));
    }
    return out;
}

OwningList<ViewRow> copySelectedEntries(const QList<ViewRow *> &selectedRows)
{
    OwningList<ViewRow> out;
    for (ViewRow *row : selectedRows)
        if (!isParentRowName(*row))
            out.push_back(copyOf(*row));
    return out;
}

QString makeListFile(const OwningList<ViewRow> &selectedList, const QString &currentDir,
                     const QString &lstFileName)
{
    const QString argument = console::listFileArgument(lstFileName);
    // With no rows, the argument is returned without creating a list file.
    if (selectedList.empty())
        return argument;
    const bool fullPaths = platform::isBareDriveRoot(currentDir);
    const QString dir = excludeTrailingBackslashes(currentDir);

    QString text;
    for (const auto &row : selectedList) {
        text += fullPaths ? dir + u'/' + row->name : row->name;
        text += QStringLiteral("\r\n");
    }
    QByteArray bytes("\xff\xfe", 2);
    // Low byte, then high byte, per code unit after the FF FE mark: "a" is written as 61 00.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    QDir().mkpath(QFileInfo(lstFileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier list file as it was.
    QSaveFile file(lstFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return argument;
}

} // namespace bc
