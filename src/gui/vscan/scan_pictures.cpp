/*
 * Maps row pictures, radar animation frames, toolbar buttons and the about panel to PNG resources
 * under ":/vscan/". Each lookup builds its resource path when called. A value or name it does not
 * know gives an empty icon or pixmap.
 */
#include "gui/vscan/scan_pictures.h"

#include <QHash>

namespace bc::scanwindow {

namespace {

// Indexed by int(RowIcon), so the order must stay in step with the enum's values 0 to 7.
const char *const kRowIconFiles[kRowIconCount] = {
    "row_engine_clean", "row_engine_detects", "row_in_progress", "row_clean",
    "row_some_detect",  "row_infected",       "row_waiting",     "row_warning",
};

QString resource(const QString &name)
{
    return QStringLiteral(":/vscan/%1.png").arg(name);
}

} // namespace

QIcon rowIcon(RowIcon icon)
{
    const int index = int(icon);
    // A value cast to RowIcon from outside 0..7 yields a null icon instead of reading past the
    // table.
    if (index < 0 || index >= kRowIconCount)
        return {};
    return QIcon(resource(QLatin1String(kRowIconFiles[index])));
}

QPixmap radarFrame(int frame)
{
    // Frames are numbered from 1: radarFrame(1) loads "radar_1", while 0 or 8 give a null pixmap.
    if (frame < 1 || frame > kRadarFrames)
        return {};
    return QPixmap(resource(QStringLiteral("radar_%1").arg(frame)));
}

QIcon toolIcon(const QString &buttonName)
{
    static const QHash<QString, QString> files{
        {QStringLiteral("btnClear"), QStringLiteral("tool_clear")},
        {QStringLiteral("btnRescan"), QStringLiteral("tool_rescan")},
        {QStringLiteral("btnInfoFromSite"), QStringLiteral("tool_site")},
        {QStringLiteral("btnCancel"), QStringLiteral("tool_stop")},
        {QStringLiteral("btnClose"), QStringLiteral("tool_exit")},
    };
    const QString file = files.value(buttonName);
    // value() returns an empty string for an unknown name, which becomes a null icon.
    return file.isEmpty() ? QIcon() : QIcon(resource(file));
}

QPixmap aboutPicture()
{
    return QPixmap(resource(QStringLiteral("about_shield")));
}

} // namespace bc::scanwindow
