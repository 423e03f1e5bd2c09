#pragma once

// One entry of an open archive, as the library describes it.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace bc::sevenzip {

struct ItemInfo
{
    // Which of the fields below the archive actually reported; the others
    // stay empty or 0.
    enum Known : std::uint32_t
    {
        KnownPath = 1u << 0,
        KnownIsDir = 1u << 1,
        KnownSize = 1u << 2,
        KnownPackedSize = 1u << 3,
        KnownEncrypted = 1u << 4,
        KnownModified = 1u << 5,
    };

    std::uint32_t index = 0;
    QString path; // "/" between components, as stored (not yet made safe)
    bool isDir = false;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    bool encrypted = false;
    QDateTime modified; // UTC
    std::uint32_t known = 0;

    // Links: a symbolic link's target comes either from the archive's
    // link property or, when only the mode says "link", from the item's data.
    bool isSymLink = false;
    bool isHardLink = false;
    QString linkTarget;
    std::optional<std::uint32_t> posixMode;

    bool has(Known k) const { return (known & k) != 0; }
    // The part after the last "/".
    QString name() const;
    // The name's extension without the dot, as written.
    QString extension() const;
};

// What a caller read of an item before writing it, so it is not read again.
struct ItemKind
{
    bool isDir = false;
    bool encrypted = false;
};

} // namespace bc::sevenzip
