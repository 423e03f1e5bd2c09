#pragma once

#include <QStringList>

namespace bc {

// Puts `paths` on the clipboard as copied files, so a file manager's Paste copies them.
// UI thread only.
void copyFilesToClipboard(const QStringList &paths);

} // namespace bc
