/*
 * Maps each backend operation onto a run object that does it with the 7-Zip library. Each method
 * only builds the run; the worker thread is created later in the run's doStart.
 */
#include "core/engine/sevenzip/sevenzip_backend.h"

#include "core/engine/sevenzip/sevenzip_modify_run.h"
#include "core/engine/sevenzip/sevenzip_runs.h"

namespace bc::engine {

std::unique_ptr<BackendRun> SevenZipBackend::list(const QString &archive, const QString &password,
                                                  NameCodePage nameCodePage)
{
    return std::make_unique<SevenZipListRun>(archive, password, nameCodePage);
}

std::unique_ptr<BackendRun> SevenZipBackend::test(const TestOrder &order)
{
    return std::make_unique<SevenZipTestRun>(order);
}

std::unique_ptr<BackendRun> SevenZipBackend::extract(const ExtractOrder &order)
{
    return std::make_unique<SevenZipExtractRun>(order);
}

std::unique_ptr<BackendRun> SevenZipBackend::add(const AddRequest &request, const QString &password)
{
    return std::make_unique<SevenZipAddRun>(request, password);
}

std::unique_ptr<BackendRun> SevenZipBackend::remove(const DeleteOrder &order)
{
    // Delete and rename share one run class, which picks its constructor by the order type.
    return std::make_unique<SevenZipModifyRun>(order);
}

std::unique_ptr<BackendRun> SevenZipBackend::rename(const RenameOrder &order)
{
    return std::make_unique<SevenZipModifyRun>(order);
}

} // namespace bc::engine
