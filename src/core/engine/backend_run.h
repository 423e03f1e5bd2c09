#pragma once

#include "core/browse/list_entries.h"
#include "core/engine/console/pack_info.h"
#include "core/engine/names_encoding.h"

#include <QObject>
#include <QString>
#include <optional>

namespace bc::engine {

// How a failure reaches the user.
enum class FailureDisplay
{
    Box,    // an error box (the console archiver's failures)
    Notice, // a passing notice in the middle of the window (the library's failures)
    Told,   // nothing more: the user has been told, or is told nothing
};

// One attempt of one operation on one engine. The job starts it, hears its reports and,
// after ended(), reads how it stopped. Every signal comes on the thread that owns the run;
// ended() comes once per start, after the engine's workers have stopped writing.
class BackendRun : public QObject
{
    Q_OBJECT
public:
    // How an attempt stopped.
    enum class Result
    {
        Incomplete,     // stopped (or gave up) before its result
        Completed,      // the operation did its work
        PasswordNeeded, // the archive wants a password, or the given one is wrong
        Failed,         // failureText() says why, failureDisplay() how it is shown
    };

    explicit BackendRun(QObject *parent = nullptr);
    ~BackendRun() override;

    void start();
    // Makes the workers stop soon; ended() still follows.
    void stop();
    bool isRunning() const { return m_running; }

    Result result() const { return m_result; }
    const QString &failureText() const { return m_failureText; }
    FailureDisplay failureDisplay() const { return m_display; }
    // Whether the attempt replaces the archive: its completion stands even when a stop
    // came too late to prevent it.
    virtual bool writesArchive() const { return false; }
    // The summary for the information window, when the engine gave one (no archive name).
    const std::optional<console::OperationSummary> &summary() const { return m_summary; }

signals:
    // The engine is about to run (after the attempt's own preparations succeeded).
    void engineStarting();
    void progressChanged(qint64 done, qint64 total);
    void fileChanged(const QString &text);
    void sizeChanged(const QString &text);
    void busy();
    void entriesFound(const bc::ListEntryBatch &batch);
    // A listing read the archive's names: how they were decoded (before it completes).
    void namesEncodingFound(const bc::engine::NamesEncoding &names);
    void passwordNeeded();
    void failed(const QString &text, bc::engine::FailureDisplay display);
    // Something the user learns in passing (entries that were skipped).
    void notice(const QString &text);
    // Something the user must acknowledge although the attempt goes on or ends otherwise.
    void warning(const QString &text);
    void ended();

protected:
    virtual void doStart() = 0;
    // Makes the engine's workers stop; they still end through end().
    virtual void stopWorkers() = 0;

    // The first reason an attempt stops for stands: what an engine reports while it dies
    // says nothing more. Both stop the workers.
    void needPassword();
    void fail(const QString &text, FailureDisplay display);
    // The operation did its work; ignored after a password or a failure stopped it, not
    // after stop(): an engine that ended its work before it heard the stop did it.
    void complete();
    void setSummary(const console::OperationSummary &summary) { m_summary = summary; }
    // The workers have ended: emits ended() once.
    void end();
    // Stopped by stop() or by a reason above.
    bool isStopping() const { return m_stopping; }

private:
    Result m_result = Result::Incomplete;
    QString m_failureText;
    FailureDisplay m_display = FailureDisplay::Box;
    std::optional<console::OperationSummary> m_summary;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace bc::engine
