/*
 * Passes process, drive and version queries to the platform layer, and normalises version text
 * into four dot-separated numbers.
 */
#include "core/util/system_info.h"

#include "core/platform/drives.h"
#include "core/platform/processes.h"
#include "core/platform/version.h"

namespace bc {

QStringList runningProcessNames()
{
    return platform::runningProcessNames();
}

QString versionTextOf(const QString &version)
{
    QStringList parts = version.trimmed().split(u'.');
    if (parts.size() > 4)
        return QStringLiteral("0.0.0.0");
    for (QString &part : parts) {
        bool ok = false;
        const uint number = part.toUInt(&ok);
        if (part.isEmpty() && &part != &parts.front())
            ok = true; // "1.2." : a part left empty by the build counts as 0
        if (!ok)
            return QStringLiteral("0.0.0.0");
        part = QString::number(number);
    }
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

bool isDriveReady(const QString &path)
{
    return platform::isDriveReady(path);
}

QString fileVersionText()
{
    return versionTextOf(platform::programVersionText());
}

} // namespace bc
