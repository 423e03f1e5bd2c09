#pragma once

#include "core/engine/archive_backend.h"

namespace bc::engine {

// The console archiver `arc` behind every operation: one command line per attempt, its
// output read by the operation's handler. Failures are shown in an error box.
class ConsoleBackend final : public ArchiveBackend
{
public:
    Backend kind() const override { return Backend::Console; }
    std::unique_ptr<BackendRun> list(const QString &archive, const QString &password,
                                     NameCodePage) override;
    std::unique_ptr<BackendRun> test(const TestOrder &order) override;
    std::unique_ptr<BackendRun> extract(const ExtractOrder &order) override;
    std::unique_ptr<BackendRun> add(const AddRequest &request, const QString &password) override;
    std::unique_ptr<BackendRun> remove(const DeleteOrder &order) override;
    std::unique_ptr<BackendRun> rename(const RenameOrder &order) override;
    std::unique_ptr<BackendRun> readComment(const CommentOrder &order) override;
    std::unique_ptr<BackendRun> writeComment(const CommentOrder &order) override;
};

} // namespace bc::engine
