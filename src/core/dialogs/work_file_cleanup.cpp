/*
 * Finds the folder a cancelled console run worked in and deletes the archiver's leftover work
 * files there.
 */
#include "core/dialogs/work_file_cleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bc {

QString workFileFolder(const QString &archiveLabel)
{
    // Only the native separator is looked for; a label without it counts as a bare name in the
    // current folder.
    if (!archiveLabel.contains(QDir::separator()))
        return QDir::currentPath();
    return QFileInfo(archiveLabel).path();
}

int removeArchiverWorkFiles(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("arcwork*.tmp")});
    // Symbolic links are left alone: they are not the archiver's, whatever their name.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks |
                  QDir::CaseSensitive);
    int removed = 0;
    const QFileInfoList found = dir.entryInfoList();
    for (const QFileInfo &file : found) {
        // Each entry is checked again before removal; a removal that fails is not counted.
        if (file.isFile() && !file.isSymLink() && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace bc
