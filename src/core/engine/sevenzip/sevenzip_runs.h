#pragma once

#include "core/engine/archive_backend.h"

#include <atomic>
#include <memory>

namespace bc {
class LibraryAddThread;
class LibraryExtractThread;
class LibraryListThread;
class LibraryTestThread;
} // namespace bc

namespace bc::engine {

struct AddRequest;

// Attempts run by the 7-Zip library, each on its operation's worker thread. The thread's
// reports arrive queued; its end is the attempt's end. Failures are shown as notices.

class SevenZipListRun final : public BackendRun
{
    Q_OBJECT
public:
    SevenZipListRun(QString archive, QString password, NameCodePage nameCodePage = {});
    ~SevenZipListRun() override;

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    void onBatch(const ListEntryBatch &batch);
    void onFinished();

    const QString m_archive;
    const QString m_password;
    const NameCodePage m_nameCodePage;
    std::unique_ptr<LibraryListThread> m_thread;
};

class SevenZipTestRun final : public BackendRun
{
    Q_OBJECT
public:
    explicit SevenZipTestRun(TestOrder order);
    ~SevenZipTestRun() override;

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    const TestOrder m_order;
    std::unique_ptr<LibraryTestThread> m_thread;
};

class SevenZipExtractRun final : public BackendRun
{
    Q_OBJECT
public:
    explicit SevenZipExtractRun(ExtractOrder order);
    ~SevenZipExtractRun() override;

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    const ExtractOrder m_order;
    std::unique_ptr<LibraryExtractThread> m_thread;
};

class SevenZipAddRun final : public BackendRun
{
    Q_OBJECT
public:
    SevenZipAddRun(const AddRequest &request, QString password);
    ~SevenZipAddRun() override;

    bool writesArchive() const override { return true; }

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    std::unique_ptr<LibraryAddThread> m_thread;
    const std::shared_ptr<std::atomic<bool>> m_kill;
};

// The library's progress in the bar's range.
void emitScaledProgress(BackendRun &run, quint64 done, quint64 total);

} // namespace bc::engine
