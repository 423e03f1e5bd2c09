#pragma once

#include "gui/vscan/scan_rows.h"

#include <QIcon>
#include <QPixmap>

namespace bc::scanwindow {

inline constexpr int kRadarFrames = 7;

// The pictures of the scan window, drawn by resources/vscan/draw_pictures.py.
QIcon rowIcon(RowIcon icon);
// Radar frame 1..7 (42 x 42).
QPixmap radarFrame(int frame);
// The toolbar's buttons by their control name ("btnClear", "btnRescan", ...).
QIcon toolIcon(const QString &buttonName);
// The about panel's picture.
QPixmap aboutPicture();

} // namespace bc::scanwindow
