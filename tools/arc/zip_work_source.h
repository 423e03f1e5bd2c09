// The ZIP route's storage: libzip reads the existing archive (nothing for a new
// one) and writes the changed archive into arc's own arcwork*.tmp, never into a
// temporary file of its own naming that a killed run would leave behind.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>

#include "fileio.h"

namespace arc {

class ZipWorkSource
{
public:
    ZipWorkSource(const std::string &archive, bool exists);
    // Removes the work file unless takeWorkFile() was called.
    ~ZipWorkSource();
    ZipWorkSource(const ZipWorkSource &) = delete;
    ZipWorkSource &operator=(const ZipWorkSource &) = delete;

    // A new libzip source over this object; libzip owns the source, this object
    // must outlive it.
    zip_source_t *makeSource();

    // After zip_close: libzip wrote a new archive, or asked to remove an empty one.
    bool written() const { return committed_; }
    bool removed() const { return removed_; }

    int workFd() const { return out_.get(); }
    const std::string &workPath() const { return temp_; }
    // The work file has become the archive; nothing to clean up any more.
    void takeWorkFile() { kept_ = true; }

private:
    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd);
    zip_int64_t fail(int zipError, int systemError);

    Fd in_;
    std::uint64_t inSize_ = 0;
    std::uint64_t readPos_ = 0;
    Fd out_;
    std::string temp_;
    std::uint64_t writePos_ = 0;
    std::uint64_t writeEnd_ = 0;
    bool committed_ = false;
    bool removed_ = false;
    bool kept_ = false;
    zip_error_t error_;
};

} // namespace arc
