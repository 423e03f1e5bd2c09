#include "core/commandline/list_file_requests.h"

#include "core/browse/archive_kinds.h"
#include "core/commandline/argument_paths.h"
#include "core/commandline/command_line_texts.h"
#include "core/commandline/list_file.h"
#include "core/commandline/list_file_location.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/console/command_lines.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace bc::commandline {

namespace {

// When file is set the caller goes on with it; when it is empty the caller returns refusal
// unchanged.
struct ReadList
{
    std::optional<ListFile> file;
    StartRequest refusal; // when there is no file: end silently or with the message
};

ReadList readNamedList(const QString &listName, const CommandLineEnvironment &env)
{
    ReadList read;
    QString error;
    // A refused name or folder leaves path empty with error already set, so the file is never
    // opened.
    const QString path = listFilePath(env.listFileFolder, listName, &error);
    if (!path.isEmpty())
        read.file = readListFile(path, &error);
    if (!read.file) {
        read.refusal = endWithError(error);
    } else if (read.file->lines.isEmpty()) {
        read.file.reset();
        read.refusal.action = StartAction::EndSilently;
    }
    return read;
}

// Line 1 names an item by its full path. Trailing separators are dropped; ".." is refused
// so that the folders taken from it are the ones the line names.
std::optional<QString> itemOfFirstLine(const ListFile &file, QString *error)
{
    const QString line = folderPathText(file.lines.first());
    if (!line.startsWith(u'/') || line == u"/" || climbsOut(line)) {
        *error = CommandLine::tr("The first line of the list file %1 is not the full path of a "
                                 "file: %2")
                     .arg(QDir::toNativeSeparators(file.path), file.lines.first());
        return std::nullopt;
    }
    return line;
}

} // namespace

StartRequest endWithError(const QString &message, int exitStatus)
{
    // Only action, message and exitStatus are set; every other field keeps its default.
    StartRequest request;
    request.action = StartAction::EndWithError;
    request.message = message;
    request.exitStatus = exitStatus;
    return request;
}

StartRequest addFromListFile(const QString &listName, const CommandLineEnvironment &env)
{
    ReadList read = readNamedList(listName, env);
    if (!read.file)
        return read.refusal;
    ListFile &file = *read.file;
    QString error;
    const std::optional<QString> item = itemOfFirstLine(file, &error);
    if (!item)
        return endWithError(error);

    StartRequest request;
    request.action = StartAction::AddOnStart;
    AddRequest &add = request.add;
    add.typeIndex = 0;
    // The proposed name uses the first entry of archiveTypeList(), trimmed, which matches
    // typeIndex 0 set just above.
    add.archiveName = changeFileExt(*item, u'.' + archiveTypeList().first().trimmed());
    add.listArgument = console::listFileArgument(file.path);
    // The flag says a new archive is made (the options follow the type): so it is set when
    // no file of the proposed name exists yet.
    add.newArchive = !QFileInfo::exists(add.archiveName);
    // The item's folder, which the remaining lines are relative to.
    add.baseFolder = folderWithoutSeparator(*item);
    add.innerFolder.clear();

    QStringList names = file.lines.mid(1);
    // A list of one line names the item alone.
    if (names.isEmpty())
        names << QFileInfo(*item).fileName();
    for (const QString &name : names) {
        // Any name that is absolute or that climbsOut rejects ends the whole request, before the
        // list file is rewritten.
        if (name.startsWith(u'/') || climbsOut(name))
            return endWithError(
                CommandLine::tr("The list file %1 names %2, which is not inside the folder %3.")
                    .arg(QDir::toNativeSeparators(file.path), name,
                         QDir::toNativeSeparators(add.baseFolder)));
        // isFolder is the negation of isFile, so it is true for folders and for any path that is
        // not an existing regular file.
        add.items << ListedItem{name, !QFileInfo(joinPath(add.baseFolder, name)).isFile()};
    }
    // Only the names written back are joined to the base folder; add.items was filled before and
    // keeps them relative.
    if (listNamesNeedFullPaths(add.baseFolder))
        for (QString &name : names)
            name = joinPath(add.baseFolder, name);
    // The rewrite comes after every check, so a refused request leaves the list file as the
    // extension wrote it.
    if (!rewriteListFile(file, names, &error))
        return endWithError(error);
    return request;
}

StartRequest openFromListFile(const QString &listName, const CommandLineEnvironment &env)
{
    ReadList read = readNamedList(listName, env);
    if (!read.file)
        return read.refusal;
    QString error;
    const std::optional<QString> archive = itemOfFirstLine(*read.file, &error);
    if (!archive)
        return endWithError(error);
    StartRequest request;
    request.action = StartAction::OpenArchive;
    request.startFolder = folderWithSeparator(*archive);
    request.startArchive = *archive;
    return request;
}

StartRequest extractFromListFile(const QString &listName, const CommandLineEnvironment &env)
{
    ReadList read = readNamedList(listName, env);
    if (!read.file)
        return read.refusal;
    QString error;
    const std::optional<QString> archive = itemOfFirstLine(*read.file, &error);
    if (!archive)
        return endWithError(error);
    StartRequest request;
    request.action = StartAction::ExtractOnStart;
    request.startFolder = folderWithSeparator(*archive);
    request.extract.archive = *archive;
    // The same path serves as the dialog's archive and, without a trailing separator, as the place
    // the destination folder is made.
    request.extract.folder = folderWithoutSeparator(*archive);
    return request;
}

} // namespace bc::commandline
