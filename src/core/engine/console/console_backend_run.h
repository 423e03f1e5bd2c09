#pragma once

#include "core/engine/backend_run.h"
#include "core/engine/console/console_command.h"
#include "core/engine/console/console_run.h"

#include <memory>
#include <optional>

namespace bc::engine {

// An attempt run by the console archiver: one command line, its output handed to the
// operation's handler, the handler's findings and the archiver's end turned into the
// attempt's reports. A derived run names the command, reads the output and judges the end.
class ConsoleBackendRun : public BackendRun
{
    Q_OBJECT
public:
    ~ConsoleBackendRun() override;

protected:
    explicit ConsoleBackendRun(QString programFolder);

    // The program's folder with its trailing "/".
    const QString &programFolder() const { return m_programFolder; }
    ConsoleRun &run() { return *m_run; }
    // Ends the archiver and its reader; every derived destructor calls it first, so no
    // output reaches a handler that is gone.
    void releaseRunner();

    // The attempt's preparation: its command line, or a failure already reported.
    virtual std::optional<console::ConsoleCommand> command() = 0;
    virtual void handleChunk(const QString &chunk) = 0;
    // The archiver has ended, not stopped: fail() or complete().
    virtual void archiverEnded() = 0;
    // The archiver asks for a password; by default the attempt stops to ask the user.
    virtual void passwordRequested() { needPassword(); }
    // After every end, stopped or not, before ended() (work files of a stopped run).
    virtual void afterEnd() {}

    // The archive a writing run replaces: a stop that reaches the archiver after it has
    // replaced the archive is too late, and the run counts as complete.
    void watchArchive(const QString &path);

    // The common end of a run that did not stop: a status the archiver did not end well
    // with is a failure, with its last error line where it wrote one.
    bool failedByExitCode(bool preferErrorLine);

    void doStart() override;
    void stopWorkers() override;

private:
    void onEnded();

    // The watched archive's identity (device, inode, size, change time); empty: none.
    QByteArray archiveIdentity() const;

    const QString m_programFolder;
    QString m_watched;
    QByteArray m_identity;
    std::unique_ptr<ConsoleRun> m_run;
};

// `folder` with a trailing "/", or the program's own folder when empty.
QString consoleProgramFolder(const QString &folder);

} // namespace bc::engine
