// Writing extracted files under a target folder without ever leaving it:
// every path component is opened relative to its parent without following
// symbolic links, so neither hostile names nor planted links reach outside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli.h"
#include "fileio.h"

namespace arc {

class ExtractTarget
{
public:
    ExtractTarget(const std::string &root, Overwrite policy, bool yes);

    // Creates the folder (and its parents) below the root.
    void makeFolder(const std::string &relative, std::int64_t mtime, std::uint32_t ns,
                    std::uint32_t mode);
    // Opens a new file for writing; an invalid Fd means "skip it".
    Fd createFile(const std::string &relative);
    // Removes a file whose data failed a check.
    void discard(const std::string &relative);
    // Applies folder times last, since writing into a folder changes them.
    void finish();

    static void finishFile(int fd, std::uint64_t size, std::int64_t mtime, std::uint32_t ns,
                           std::uint32_t mode);

private:
    Fd openParent(const std::string &relative, bool create, std::string &leaf);

    Fd root_;
    Overwrite policy_;
    bool yes_;
    struct FolderTime
    {
        std::string path;
        std::int64_t mtime;
        std::uint32_t ns;
        std::uint32_t mode;
    };
    std::vector<FolderTime> folders_;
};

// Writes data to a file, leaving holes for long runs of zero bytes.
class SparseWriter
{
public:
    SparseWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void write(const std::uint8_t *p, std::size_t n);
    std::uint64_t size() const { return pos_; }

private:
    int fd_;
    std::string path_;
    std::uint64_t pos_ = 0;
};

} // namespace arc
