#pragma once

#include "core/engine/archive_backend.h"

namespace bc::engine {

// The 7-Zip library (7z.so) behind every operation but comments: each attempt runs on the
// operation's worker thread. Failures are shown as notices in the middle of the window.
class SevenZipBackend final : public ArchiveBackend
{
public:
    Backend kind() const override { return Backend::Library; }
    std::unique_ptr<BackendRun> list(const QString &archive, const QString &password,
                                     NameCodePage nameCodePage) override;
    std::unique_ptr<BackendRun> test(const TestOrder &order) override;
    std::unique_ptr<BackendRun> extract(const ExtractOrder &order) override;
    std::unique_ptr<BackendRun> add(const AddRequest &request, const QString &password) override;
    std::unique_ptr<BackendRun> remove(const DeleteOrder &order) override;
    std::unique_ptr<BackendRun> rename(const RenameOrder &order) override;
    // Comments are the console archiver's alone.
    std::unique_ptr<BackendRun> readComment(const CommentOrder &) override { return nullptr; }
    std::unique_ptr<BackendRun> writeComment(const CommentOrder &) override { return nullptr; }
};

} // namespace bc::engine
