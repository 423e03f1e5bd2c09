/*
 * Works out the folder an archive is extracted to. By default it is a subfolder named after the
 * archive. After browsing, the new folder keeps the last part of the previous destination. A check
 * accepts only paths that begin with one slash.
 */
#include "core/engine/extract/extract_destination.h"

#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

QString defaultExtractDestination(const QString &folder, const QString &archiveName)
{
    const QString name = QFileInfo(archiveName).fileName();
    // The name without what fileExtension returns. When that would leave nothing, the whole name
    // is used.
    const QString base = name.left(name.size() - fileExtension(name).size());
    return joinPath(cleanExtractDestination(folder), base.isEmpty() ? name : base);
}

QString destinationAfterBrowse(const QString &chosenFolder, const QString &previous)
{
    const QString last = QFileInfo(cleanExtractDestination(previous)).fileName();
    return joinPath(cleanExtractDestination(chosenFolder), last);
}

QString cleanExtractDestination(const QString &typed)
{
    QString text = typed.trimmed();
    // The size > 1 test keeps a lone "/" or "\" instead of emptying it; "/tmp//" becomes "/tmp".
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))))
        text.chop(1);
    return text;
}

bool isExtractDestinationOnKnownDrive(const QString &destination)
{
    // A path typed with trailing slashes or surrounding blanks is cleaned first, so " /data/ "
    // passes the check.
    const QString path = cleanExtractDestination(destination);
    // Every local absolute path lies below "/", the one root; a doubled slash names a
    // network share.
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"));
}

} // namespace bc
