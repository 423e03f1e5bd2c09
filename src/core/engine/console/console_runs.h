#pragma once

#include "core/engine/archive_backend.h"
#include "core/engine/console/console_backend_run.h"
#include "core/engine/console/counting_output_handler.h"
#include "core/engine/console/list_output.h"
#include "core/engine/console/progress_output_handler.h"
#include "core/engine/failed_entries.h"

namespace bc::engine {

// A listing: entry lines go out as one batch per chunk.
class ConsoleListRun final : public ConsoleBackendRun
{
    Q_OBJECT
public:
    ConsoleListRun(QString archive, QString password);
    ~ConsoleListRun() override;

protected:
    std::optional<console::ConsoleCommand> command() override;
    void handleChunk(const QString &chunk) override;
    void archiverEnded() override;

private:
    const QString m_archive;
    const QString m_password;
    console::ListOutputParser m_parser;
    ListEntryBatch m_entries;
};

// A test: "t" with the progress handler; its summary for the information window.
class ConsoleTestRun final : public ConsoleBackendRun
{
    Q_OBJECT
public:
    explicit ConsoleTestRun(TestOrder order);
    ~ConsoleTestRun() override;

protected:
    std::optional<console::ConsoleCommand> command() override;
    void handleChunk(const QString &chunk) override { m_handler.handleChunk(chunk); }
    void archiverEnded() override;

private:
    void onError(console::ArchiveError kind);

    const TestOrder m_order;
    console::ProgressOutputHandler m_handler;
};

// An extraction with paths, overwriting, into the order's folder.
class ConsoleExtractRun final : public ConsoleBackendRun
{
    Q_OBJECT
public:
    explicit ConsoleExtractRun(ExtractOrder order);
    ~ConsoleExtractRun() override;

protected:
    std::optional<console::ConsoleCommand> command() override;
    void handleChunk(const QString &chunk) override { m_handler.handleChunk(chunk); }
    void archiverEnded() override;

private:
    void onError(console::ArchiveError kind);

    const ExtractOrder m_order;
    console::ProgressOutputHandler m_handler;
    // Entries whose data failed their check; the archiver wrote the others.
    FailedEntries m_damagedEntries;
};

// A delete, a comment read or a comment write: the counting handler, a prompt or a file
// that is no archive as the operation takes them.
class ConsoleCountingRun final : public ConsoleBackendRun
{
    Q_OBJECT
public:
    // `archive`: whose folder a stopped write may leave the archiver's work file in.
    ConsoleCountingRun(console::ConsoleOperation operation, console::ConsoleCommand command,
                       const QString &programFolder, const QString &archive);
    ~ConsoleCountingRun() override;

    bool writesArchive() const override
    {
        return m_operation != console::ConsoleOperation::ReadComment;
    }

protected:
    std::optional<console::ConsoleCommand> command() override;
    void handleChunk(const QString &chunk) override { m_handler.handleChunk(chunk); }
    void archiverEnded() override;
    void passwordRequested() override;
    void afterEnd() override;

private:
    const console::ConsoleOperation m_operation;
    const console::ConsoleCommand m_command;
    const QString m_archive;
    console::CountingOutputHandler m_handler;
};

} // namespace bc::engine
