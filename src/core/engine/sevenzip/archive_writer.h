#pragma once

// Writing archives: a new one, or an update of an existing one (add, delete,
// rename). The result goes to a temporary file beside the archive, which
// replaces it only when everything succeeded; a failed, cancelled or killed
// write leaves the original as it was.

#include "core/engine/sevenzip/formats.h"
#include "core/engine/sevenzip/result.h"
#include "core/engine/sevenzip/update_plan.h"

#include <optional>

namespace bc::sevenzip {

class Library;

struct WriteOptions
{
    // 0 (store) to 9 (ultra); ignored by formats without levels.
    std::optional<int> level;
    // Encrypts the names as well (7z only); needs a password.
    bool encryptHeaders = false;
    // None means AES-256 when a password is given.
    EncryptionMethod method = EncryptionMethod::None;
    // Encrypts new data when set and not empty.
    std::optional<QString> password;
    // An update finds its items by names decoded with this page (nullopt: the one
    // detected), as the user saw them.
    std::optional<int> nameCodePage = {};
};

// Writes archivePath in format: updates it when the file exists (its
// items are read with openPassword, else options.password, else by asking),
// creates it otherwise. A request the format cannot honour (encryption it
// does not offer) fails with Unsupported before anything is written.
Status writeArchive(const Library &library, const QString &archivePath, const FormatInfo &format,
                    const UpdatePlan &plan, const WriteOptions &options, const Callbacks &callbacks,
                    std::optional<QString> openPassword = std::nullopt);

} // namespace bc::sevenzip
