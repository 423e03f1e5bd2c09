#pragma once

// The names of a zip's entries as the bytes its central directory stores, with the
// UTF-8 flag. The library turns names into text itself, through the process locale,
// before we see them; a name in a legacy code page is only recoverable from the file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace bc::sevenzip {

struct ZipRawName
{
    QByteArray name;
    bool utf8 = false; // the general-purpose flag's bit 11, or an Info-ZIP Unicode path
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    bool sizeKnown = true; // false for tar entries without data (links, folders)
};

// Every central directory entry in order, or nullopt when the directory is missing,
// spans disks, or anything in it does not add up. Reads at most the file's own bytes:
// every count and offset is checked against the file before it is used.
std::optional<QList<ZipRawName>> readZipRawNames(const QString &path);

} // namespace bc::sevenzip
