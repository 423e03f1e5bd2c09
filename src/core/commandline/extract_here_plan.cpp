/*
 * Plans where --extract-here puts an archive. The folder name comes from the archive's name, and
 * makeNewFolder creates the first free numbered variant with mkdir. singleTopFolder finds, from
 * the listed entries, one top folder whose content can be lifted into the new folder.
 */
#include "core/commandline/extract_here_plan.h"

#include "core/commandline/command_line_texts.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/engine_table.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace bc::commandline {

namespace {

// The path's components without empty ones and "."; both separators count, as the
// engines give either.
QStringList components(const QString &path)
{
    QStringList parts;
    for (const QString &part : QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts))
        if (part != u".")
            parts << part;
    return parts;
}

// At most 10001 tries: the plain name, then "(1)" up to "(10000)".
constexpr int kMaxNumberedNames = 10000;

} // namespace

QString singleTopFolder(const ListEntryBatch &entries)
{
    QString top;
    bool isFolder = false;
    for (const console::ListEntry &entry : entries) {
        const QStringList parts = components(entry.path);
        // Entries such as "." or "/" reduce to no components and say nothing about the top.
        if (parts.isEmpty())
            continue;
        if (top.isEmpty())
            top = parts.first();
        else if (parts.first() != top)
            return {};
        // The single top name counts as a folder when an entry lies below it or is itself a
        // folder: only "a.txt" gives empty, and only "a/" gives "a".
        if (parts.size() > 1 || entry.isFolder)
            isFolder = true;
    }
    // ".." is no folder to lift: path safety refuses what it names.
    return isFolder && top != u".." ? top : QString();
}

QString folderNameFor(const QString &archivePath)
{
    const QString name = QFileInfo(archivePath).fileName();
    const qsizetype tarEnding = engine::compressedTarEndingLength(name);
    // Requiring room before the ending keeps a name that is the ending alone from being chopped to
    // nothing here.
    if (tarEnding > 0 && tarEnding < name.size())
        return name.chopped(tarEnding);
    return removeFileExt(name);
}

QString makeNewFolder(const QString &parent, const QString &name, QString *error)
{
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const QString candidate =
            joinPath(parent, n == 0 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n));
        // mkdir fails on any name that exists, a dangling link included.
        if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0)
            return candidate;
        // Kept at once, because the later calls that build the message may change errno.
        const int code = errno;
        // Any failure other than a taken name, such as no permission in the parent, ends the
        // search at once.
        if (code != EEXIST) {
            if (error)
                *error = CommandLine::tr("The folder %1 cannot be created: %2")
                             .arg(QDir::toNativeSeparators(candidate), qt_error_string(code));
            return {};
        }
    }
    if (error)
        *error = CommandLine::tr("No free folder name for %1 in %2.")
                     .arg(name, QDir::toNativeSeparators(parent));
    return {};
}

} // namespace bc::commandline
