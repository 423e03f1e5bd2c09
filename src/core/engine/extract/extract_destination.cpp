#include "core/engine/extract/extract_destination.h"

#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

QString DefaultExtractDestination(const QString &folder, const QString &archiveName)
{
    const QString name = QFileInfo(archiveName).fileName();
    const QString base = name.left(name.size() - FileExtension(name).size());
    return JoinPath(CleanExtractDestination(folder), base.isEmpty() ? name : base);
}

QString DestinationAfterBrowse(const QString &chosenFolder, const QString &previous)
{
    const QString last = QFileInfo(CleanExtractDestination(previous)).fileName();
    return JoinPath(CleanExtractDestination(chosenFolder), last);
}

QString CleanExtractDestination(const QString &typed)
{
    QString text = typed.trimmed();
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))))
        text.chop(1);
    return text;
}

bool IsExtractDestinationOnKnownDrive(const QString &destination)
{
    const QString path = CleanExtractDestination(destination);
    // Every local absolute path lies below "/", the one root; a doubled slash names a
    // network share.
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"));
}

} // namespace bc
