#pragma once

// The names of a tar's entries as the bytes its headers store. As with zip, the library
// turns them into text through the process locale before we see them, and loses bytes.

#include "core/engine/sevenzip/zip_raw_names.h"

#include <QList>
#include <QString>
#include <optional>

namespace bc::sevenzip {

// Every file entry in order (ustar name with prefix, or a GNU long name; `utf8` when a
// pax header gives the path, which is UTF-8 by definition), or nullopt when a header's
// checksum, size or type does not add up. Sizes and counts are checked against the file.
std::optional<QList<ZipRawName>> readTarRawNames(const QString &path);

} // namespace bc::sevenzip
