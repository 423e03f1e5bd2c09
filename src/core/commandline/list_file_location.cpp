#include "core/commandline/list_file_location.h"

#include "core/commandline/command_line_texts.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace bc::commandline {

QString shellListFileFolder()
{
    // Not privateUserTmpDir(): its fallback is a folder the extension does not write to,
    // and a stored folder that is not the user's must be refused, not replaced.
    return viewFolder(userTmpDir());
}

bool isPlainListFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        // A backslash is a separator where the extension comes from; never a plain name.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool folderBelongsToUser(const QString &folder)
{
    struct stat st
    {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString listFilePath(const QString &folder, const QString &name, QString *error)
{
    if (!isPlainListFileName(name)) {
        if (error)
            *error = CommandLine::tr("\"%1\" is not the name of a list file: a plain file name "
                                     "without a folder is expected.")
                         .arg(name);
        return {};
    }
    const QString cleanFolder = folderPathText(folder);
    struct stat st
    {};
    if (::lstat(QFile::encodeName(cleanFolder).constData(), &st) != 0) {
        if (error)
            *error = CommandLine::tr("The list file %1 does not exist.")
                         .arg(QDir::toNativeSeparators(joinPath(cleanFolder, name)));
        return {};
    }
    if (!folderBelongsToUser(cleanFolder)) {
        if (error)
            *error = CommandLine::tr("The folder %1 does not belong to you alone; no list file is "
                                     "read from it.")
                         .arg(QDir::toNativeSeparators(cleanFolder));
        return {};
    }
    return joinPath(cleanFolder, name);
}

} // namespace bc::commandline
