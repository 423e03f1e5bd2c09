/*
 * Picks the engine for a Backend value: ConsoleBackend for Backend::Console, SevenZipBackend for
 * any other value.
 */
#include "core/engine/archive_backend.h"

#include "core/engine/console/console_backend.h"
#include "core/engine/sevenzip/sevenzip_backend.h"

namespace bc::engine {

std::unique_ptr<ArchiveBackend> makeBackend(Backend kind)
{
    if (kind == Backend::Console)
        return std::make_unique<ConsoleBackend>();
    return std::make_unique<SevenZipBackend>();
}

} // namespace bc::engine
