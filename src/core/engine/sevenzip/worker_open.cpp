/*
 * Opens an archive for a worker thread through the shared library, trying the formats guessed from
 * the file's signature before those of its extension. A compressed tar is unwrapped to its inner
 * tar. The returned WorkerArchive carries the status, whether the header is encrypted, and the
 * callbacks used to open it; needsPassword reads these after a failed open. Helpers also check a
 * password cheaply by testing one small encrypted item, and label legacy name encodings.
 */
#include "core/engine/sevenzip/worker_open.h"

#include "core/charset/code_pages.h"
#include "core/engine/engine_table.h"
#include "core/engine/sevenzip/library.h"
#include "core/util/archive_types.h"

#include <algorithm>

namespace bc::sevenzip {

bool isPasswordError(Error error)
{
    return error == Error::NeedPassword || error == Error::WrongPassword;
}

bool WorkerArchive::needsPassword() const
{
    // Only a failed open can need a password; an encrypted header counts even when the error is
    // not a password error.
    return !archive && (encryptedHeader || isPasswordError(status.error));
}

WorkerArchive openForWorker(const QString &path, const std::optional<QString> &password,
                            const std::atomic<bool> *cancel,
                            std::function<void(std::uint64_t, std::uint64_t)> progress)
{
    WorkerArchive result;
    const Library &library = Library::instance();
    if (!library.isLoaded()) {
        result.status = Status::failure(Error::LibraryMissing, library.errorMessage());
        return result;
    }
    result.encryptedHeader = detectArchiveType(path, result.signatureExt);
    auto formats = library.findDecompressFormats(QStringLiteral("1") + result.signatureExt);
    // The signature table knows a few heads only and guesses a tar from printable bytes,
    // which compressed data sometimes is (a "BZh1" bzip2 stream): the formats of the
    // file's own extension are tried after the guessed ones.
    for (const FormatInfo *format : library.findDecompressFormats(path))
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    // NotArchive stands until InArchive::open writes its own status.
    result.status = Status::failure(Error::NotArchive, QString());
    if (formats.empty()) {
        result.noFormat = true;
        return result;
    }
    // The callbacks live on the heap, so their address stays the same when the result is moved
    // out; the archive was opened with a reference to them.
    result.callbacks = std::make_unique<Callbacks>();
    result.callbacks->cancel = cancel;
    // The worker never prompts, so only the password passed in is used.
    result.callbacks->askPassword = [] { return std::optional<QString>(); };
    result.callbacks->progress = std::move(progress);
    result.archive =
        InArchive::open(library, path, formats, *result.callbacks, &result.status, password);
    // The inner tar is opened only when the outer open succeeded.
    if (result.archive && engine::isCompressedTar(path))
        result.archive =
            InArchive::openInnerTar(std::move(result.archive), *result.callbacks, &result.status);
    return result;
}

// Tests only the smallest encrypted file (of items of 10 MB and 2 KB, the 2 KB one); with no
// encrypted files, any password fits.
bool passwordFitsEncryptedItems(InArchive &archive, const Callbacks &callbacks)
{
    std::optional<ItemInfo> smallest;
    for (const ItemInfo &item : archive.items()) {
        if (item.isDir || !item.encrypted)
            continue;
        if (!smallest || item.size < smallest->size)
            smallest = item;
    }
    if (!smallest)
        return true;
    return archive.test({smallest->index}, callbacks).ok();
}

console::OperationSummary withNamesEncoding(console::OperationSummary summary,
                                            const InArchive &archive)
{
    // The label is added only for archives whose names use a legacy code page.
    if (archive.hasLegacyNames())
        summary.namesEncoding = charset::codePageLabel(archive.nameCodePage());
    return summary;
}

} // namespace bc::sevenzip
