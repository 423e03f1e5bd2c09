/*
 * Serves as a libzip source whose reads come from the existing archive and whose writes go to a
 * registered work file. libzip drives it through callback(), which forwards each command to
 * handle(); reading and writing keep separate positions, and failures are stored in error_ for the
 * ZIP_SOURCE_ERROR command. After zip_close, committed_ and removed_ tell the owner what libzip
 * did.
 */
#include "zip_work_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "archive.h"
#include "errors.h"

namespace arc {

// A new archive has no input: in_ stays invalid and inSize_ 0, so reads report end of data at
// once. The work file is registered right after it is created.
ZipWorkSource::ZipWorkSource(const std::string &archive, bool exists)
{
    zip_error_init(&error_);
    if (exists) {
        in_ = openRead(archive);
        inSize_ = fileSize(in_.get());
    }
    out_ = createWorkFile(archive, temp_);
    registerWorkFile(temp_);
}

ZipWorkSource::~ZipWorkSource()
{
    // Unless takeWorkFile() was called, the work file is unregistered and unlinked.
    if (!kept_) {
        forgetWorkFile();
        ::unlink(temp_.c_str());
    }
    zip_error_fini(&error_);
}

zip_source_t *ZipWorkSource::makeSource()
{
    zip_error_t e;
    zip_error_init(&e);
    // The source calls back with this object, which must therefore outlive it.
    zip_source_t *src = zip_source_function_create(&ZipWorkSource::callback, this, &e);
    const std::string why = src ? "" : zip_error_strerror(&e);
    zip_error_fini(&e);
    if (!src)
        throw Error("cannot open the ZIP work file: " + why);
    return src;
}

zip_int64_t ZipWorkSource::callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    return static_cast<ZipWorkSource *>(self)->handle(data, len, cmd);
}

// Stores the error for ZIP_SOURCE_ERROR and returns -1, libzip's failure value.
zip_int64_t ZipWorkSource::fail(int zipError, int systemError)
{
    zip_error_set(&error_, zipError, systemError);
    return -1;
}

zip_int64_t ZipWorkSource::handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        readPos_ = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        if (!in_.valid() || readPos_ >= inSize_)
            return 0;
        // A read is capped at the bytes left, e.g. len 65536 with 100 left reads 100; a pread
        // interrupted by a signal is retried.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(len, inSize_ - readPos_));
        ssize_t r;
        while ((r = ::pread(in_.get(), data, n, static_cast<off_t>(readPos_))) < 0 &&
               errno == EINTR) {
        }
        if (r < 0)
            return fail(ZIP_ER_READ, errno);
        readPos_ += static_cast<std::uint64_t>(r);
        return r;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = inSize_;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t at =
            zip_source_seek_compute_offset(readPos_, inSize_, data, len, &error_);
        if (at < 0)
            return -1;
        readPos_ = static_cast<std::uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(readPos_);
    case ZIP_SOURCE_BEGIN_WRITE:
    // Starting or abandoning a write empties the work file and resets both write positions.
    case ZIP_SOURCE_ROLLBACK_WRITE:
        if (::ftruncate(out_.get(), 0) != 0)
            return fail(ZIP_ER_WRITE, errno);
        writePos_ = writeEnd_ = 0;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const auto *p = static_cast<const char *>(data);
        zip_uint64_t left = len;
        // Partial writes continue where they stopped; a write of zero bytes is treated as out of
        // space.
        while (left > 0) {
            const ssize_t r = ::pwrite(out_.get(), p, left, static_cast<off_t>(writePos_));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return fail(ZIP_ER_WRITE, r < 0 ? errno : ENOSPC);
            p += r, left -= static_cast<zip_uint64_t>(r);
            writePos_ += static_cast<std::uint64_t>(r);
        }
        // writeEnd_ keeps the furthest byte written, the end used when seeking relative to the
        // end.
        writeEnd_ = std::max(writeEnd_, writePos_);
        return static_cast<zip_int64_t>(len);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t at =
            zip_source_seek_compute_offset(writePos_, writeEnd_, data, len, &error_);
        if (at < 0)
            return -1;
        writePos_ = static_cast<std::uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(writePos_);
    // Only a flag is set; the owner replaces the archive later.
    case ZIP_SOURCE_COMMIT_WRITE:
        committed_ = true;
        return 0;
    case ZIP_SOURCE_REMOVE:
        // A removal request only sets a flag; the work file stays for the owner.
        removed_ = true;
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, len);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Reporting the writable command set lets libzip save changes through this source.
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace arc
