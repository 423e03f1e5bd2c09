#pragma once

#include <QString>

#include <atomic>
#include <optional>

namespace bc::vscan {

struct HashChoice
{
    bool md5 = true;
    bool sha1 = false;
    bool sha256 = true;
    bool crc32 = false;
};

// Lower-case hex digests, CRC-32 as unsigned decimal text; empty where not asked.
struct FileHashes
{
    QString md5;
    QString sha1;
    QString sha256;
    QString crc32;
};

// Hashes a file in one streaming pass. nullopt when the file cannot be opened or read,
// or when `abort` is set meanwhile.
std::optional<FileHashes> hashFile(const QString &path, const HashChoice &choice,
                                   const std::atomic<bool> *abort = nullptr);

} // namespace bc::vscan
