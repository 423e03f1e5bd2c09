// Thin RAII and exact-size helpers over POSIX file descriptors.
#pragma once

#include <cstdint>
#include <string>

namespace arc {

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&o) noexcept : fd_(o.release()) {}
    Fd &operator=(Fd &&o) noexcept
    {
        if (this != &o)
            reset(o.release());
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

std::string systemError(const std::string &what, const std::string &path);

Fd openRead(const std::string &path);
std::uint64_t fileSize(int fd);
// Reads exactly n bytes at `offset`; a short file means a damaged archive.
void readAt(int fd, std::uint64_t offset, void *p, std::size_t n);
// Reads up to n bytes from the current position; returns the count (0 at end).
std::size_t readSome(int fd, void *p, std::size_t n, const std::string &path);
void writeAll(int fd, const void *p, std::size_t n, const std::string &path);
void writeAt(int fd, std::uint64_t offset, const void *p, std::size_t n, const std::string &path);
// Copies a byte range between files, in kernel where possible.
void copyRange(int in, std::uint64_t offset, std::uint64_t len, int out, const std::string &path);

// A fresh arcwork*.tmp beside `target`; its name is returned in `temp`.
Fd createWorkFile(const std::string &target, std::string &temp);
// Makes the finished work file durable and moves it over the target.
void replaceWith(int fd, const std::string &temp, const std::string &target, unsigned mode);

// The process's file creation mask (read once; nothing here changes it).
unsigned creationMask();

std::string dirName(const std::string &path);
std::string baseName(const std::string &path);
bool hasSuffixNoCase(const std::string &s, const std::string &suffix);

} // namespace arc
