/*
 * Turns plain file arguments and those after --add-to into a StartRequest. In plain mode, a first
 * argument with a known archive extension is the target. The others are resolved to existing
 * paths, and the paths become items named below one common folder. A lone archive argument only
 * opens that archive. Otherwise the selection is written to a list file in the view folder, and
 * the request adds without the main window.
 */
#include "core/commandline/file_arguments.h"

#include "core/browse/archive_kinds.h"
#include "core/browse/selection.h"
#include "core/commandline/argument_paths.h"
#include "core/commandline/command_line_texts.h"
#include "core/commandline/list_file_location.h"
#include "core/commandline/list_file_requests.h"
#include "core/engine/add/add_archive_names.h"
#include "core/util/archive_types.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"

#include <QDir>
#include <QFileInfo>

namespace bc::commandline {

namespace {

bool hasControlCharacter(const QString &text)
{
    // Other_Control covers the C0 and C1 controls; one such character rejects the whole command
    // line before any file is looked up.
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool isUsable(const QFileInfo &info, FileArgumentMode mode)
{
    // Folders are usable only with --add-to; in plain mode a folder argument is dropped.
    return info.isFile() || (mode == FileArgumentMode::AddTo && info.isDir());
}

// The full path of what an argument names, or empty when it names nothing usable. A
// relative name is also looked for in the program's folder.
QString acceptedPath(const QString &argument, FileArgumentMode mode,
                     const CommandLineEnvironment &env)
{
    const QString path = absoluteArgumentPath(argument, env.currentFolder);
    if (isUsable(QFileInfo(path), mode))
        return path;
    // An absolute argument has no second place to look; only a relative one is tried beside the
    // program.
    if (QDir::isRelativePath(argument)) {
        const QString besideProgram = absoluteArgumentPath(argument, env.programFolder);
        if (isUsable(QFileInfo(besideProgram), mode))
            return besideProgram;
    }
    return {};
}

// The folder every path lies in: the first argument's folder, or the nearest folder above
// it that also holds the paths from elsewhere.
QString commonBaseFolder(const QString &firstFolder, const QStringList &paths)
{
    QString base = firstFolder;
    for (const QString &path : paths)
        while (!isInsideFolder(path, base))
            base = folderWithoutSeparator(base);
    return base;
}

QString nameBelow(const QString &path, const QString &base)
{
    // Strips the base and its separator; below the root only the leading '/' goes, so "/x" under
    // "/" is "x".
    return path.mid(base == u"/" ? 1 : base.size() + 1);
}

} // namespace

StartRequest fileArguments(const QStringList &paths, FileArgumentMode mode,
                           const CommandLineEnvironment &env)
{
    StartRequest request;
    if (paths.isEmpty()) {
        if (mode == FileArgumentMode::AddTo)
            return endWithError(CommandLine::tr("--add-to needs the files to add."), kExitUsage);
        return request;
    }
    for (const QString &argument : paths)
        if (hasControlCharacter(argument))
            return endWithError(
                CommandLine::tr("A file name on the command line holds a control character; "
                                "it is not used."));

    const QString first = absoluteArgumentPath(paths.first(), env.currentFolder);
    // Taken from the first argument even when that argument names nothing usable.
    request.startFolder = folderWithSeparator(first);
    QString target;
    QStringList accepted;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &argument = paths.at(i);
        if (argument.isEmpty())
            continue;
        // Only the first argument in plain mode, judged by its extension alone: it need not exist,
        // and it is not added as an item.
        if (mode == FileArgumentMode::Plain && i == 0 &&
            isKnownArchiveExt(fileExtension(argument))) {
            target = first;
            continue;
        }
        const QString path = acceptedPath(argument, mode, env);
        // The same absolute path given twice is kept once, in the order it first appeared.
        if (!path.isEmpty() && !accepted.contains(path))
            accepted << path;
    }

    // An archive opens only when it is the sole argument; with other files, they are added to it.
    if (!target.isEmpty() && paths.size() == 1) {
        request.action = StartAction::OpenArchive;
        request.startArchive = target;
        return request;
    }
    if (accepted.isEmpty()) {
        if (mode == FileArgumentMode::AddTo)
            return endWithError(CommandLine::tr("Nothing to add: none of the given files exists."));
        return request;
    }

    AddRequest &add = request.add;
    // The base starts at the first argument's folder, the target archive's included, and rises
    // only as far as the other paths need.
    add.baseFolder = commonBaseFolder(folderWithoutSeparator(first), accepted);
    for (const QString &path : accepted)
        add.items << ListedItem{nameBelow(path, add.baseFolder), QFileInfo(path).isDir()};
    if (!target.isEmpty()) {
        add.newArchive = false;
        add.archiveName = target;
        // An existing archive's type follows its extension.
        add.typeIndex = archTypeIndexOfExt(target);
    } else {
        add.newArchive = true;
        add.typeIndex = 0;
        // A new archive is named after the first item, with the first listed archive type's
        // extension, matching typeIndex 0.
        add.archiveName =
            changeFileExt(add.items.first().name, u'.' + archiveTypeList().first().trimmed());
    }

    QDir().mkpath(env.viewFolder);
    // The list file is written only into a view folder that passes folderBelongsToUser, and this
    // check runs after mkpath has tried to create it.
    if (!folderBelongsToUser(folderPathText(env.viewFolder)))
        return endWithError(CommandLine::tr("The folder %1 does not belong to you alone; no list "
                                            "file is written there.")
                                .arg(QDir::toNativeSeparators(env.viewFolder)));
    const QString listFile = makeUniqueTempName(QStringLiteral("1.lst"), env.viewFolder);
    add.listArgument = makeListFile(add.selection(), add.baseFolder, listFile);
    // An empty list argument means the list file was not written, and nothing is started.
    if (add.listArgument.isEmpty())
        return endWithError(CommandLine::tr("The list file %1 cannot be written.")
                                .arg(QDir::toNativeSeparators(listFile)));
    add.innerFolder.clear();
    add.openedFromShell = true;
    request.action = StartAction::AddWithoutMainWindow;
    return request;
}

} // namespace bc::commandline
