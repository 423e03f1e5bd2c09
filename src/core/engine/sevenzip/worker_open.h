#pragma once

// How the program's worker threads open an archive: the format comes from the file's
// signature, not its name, and no password is asked for inside the library (the window
// asks and starts the operation again).

#include "core/engine/console/pack_info.h"
#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/in_archive.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace bc::sevenzip {

struct WorkerArchive
{
    // Kept alive as long as the archive, whose handler may call back through it.
    std::unique_ptr<Callbacks> callbacks;
    std::unique_ptr<InArchive> archive; // null when it did not open
    Status status;
    QString signatureExt; // the extension the signature stands for (or the file's own)
    bool encryptedHeader = false;
    bool noFormat = false; // no format claims the file's signature or extension

    // Opening failed for want of the right password (or the headers say they are
    // encrypted): the caller asks and tries again.
    bool needsPassword() const;
};

WorkerArchive openForWorker(const QString &path, const std::optional<QString> &password,
                            const std::atomic<bool> *cancel,
                            std::function<void(std::uint64_t, std::uint64_t)> progress = {});

bool isPasswordError(Error error);

// The summary naming the code page the archive's legacy names were decoded with.
console::OperationSummary withNamesEncoding(console::OperationSummary summary,
                                            const InArchive &archive);

// Whether `callbacks`' password decodes the archive's encrypted items (true when there are
// none): the smallest encrypted file is decoded to find out.
bool passwordFitsEncryptedItems(InArchive &archive, const Callbacks &callbacks);

} // namespace bc::sevenzip
