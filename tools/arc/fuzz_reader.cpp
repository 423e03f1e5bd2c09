// libFuzzer target: any bytes as an archive. Opens, lists and tests every
// entry with a fixed password; only clean errors are acceptable.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "archive.h"
#include "errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace arc;
    // The reader takes a descriptor, so the input is placed in an in-memory file.
    const int fd = ::memfd_create("arc-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    try {
        // The Fd owns the descriptor from here and closes it on every path.
        ArchiveReader reader{Fd(fd)};
        std::unique_ptr<Keys> keys;
        if (reader.header().hasCrypto) {
            CryptoParams params = reader.header().crypto;
            // Capping iterations at 1000 keeps key derivation from making each input slow.
            params.iterations = std::min<std::uint32_t>(params.iterations, 1000);
            keys = std::make_unique<Keys>("fuzz", params, false);
        }
        reader.loadDirectory(keys.get());
        // Static, so one pool serves every input.
        static ThreadPool pool(2);
        for (const Entry &e : reader.directory().entries)
            if (!e.isDir)
                try {
                    // Errors are caught per entry so the remaining entries are still read; the
                    // callback discards the data.
                    reader.readEntry(e, keys.get(), pool, [](const std::uint8_t *, std::size_t) {});
                } catch (const Error &) {
                }
    } catch (const Error &) {
    }
    return 0;
}
