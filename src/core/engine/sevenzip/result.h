#pragma once

// How an operation of the 7-Zip engine ended, and the hooks it calls.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace bc::sevenzip {

enum class Error
{
    Ok,
    LibraryMissing, // 7z.so not found or unusable
    NotArchive,     // no format recognises the file
    Damaged,        // recognised, but headers or data are broken or cut short
    NeedPassword,   // a password is needed and none was given
    WrongPassword,
    Cancelled,
    Io,          // reading or writing a file on disk failed
    Unsupported, // a method or option the format does not offer
    InvalidArgument,
};

struct Status
{
    Error error = Error::Ok;
    QString message;
    // Entries refused or skipped on the way (unsafe names, failed links).
    QStringList warnings;

    bool ok() const { return error == Error::Ok; }
    static Status success() { return {}; }
    static Status failure(Error e, const QString &msg) { return Status{e, msg, {}}; }
};

// A short English name for logs and test output.
const char *errorName(Error error);

// Questions and reports of a running operation. Every member may be empty.
struct Callbacks
{
    // Asked when the archive needs a password; nullopt means the user
    // cancelled.
    std::function<std::optional<QString>()> askPassword;
    // current and total in bytes (or items while opening), both 64-bit.
    std::function<void(std::uint64_t current, std::uint64_t total)> progress;
    // Checked at every call from the library; true stops the operation.
    const std::atomic<bool> *cancel = nullptr;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

} // namespace bc::sevenzip
