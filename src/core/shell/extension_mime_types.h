#pragma once

#include <QString>
#include <QStringList>

namespace bc::shell {

// The freedesktop MIME types the desktop gives files of an archive extension (without
// the dot, any case), as shared-mime-info names them; empty for types it does not know
// (chw, hxs), which only the registry associates.
QStringList mimeTypesForExtension(const QString &ext);

} // namespace bc::shell
