#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <atomic>
#include <memory>

namespace bc::console {
class ProgressOutputHandler;
}

namespace bc::engine {

class ConsoleRun;

// Everything one add needs, as values.
struct AddRequest
{
    QString archive;     // the path the user asked for
    QString type;        // the type list's text ("arc", "rar", "7z", ...): it picks the engine
    QString folder;      // the folder the selected names are relative to
    QString innerFolder; // the folder inside the archive that receives them; may be empty
    OwningList<TFilesFlat> selection;
    // Console: a list-file argument (`@"<path>"`) the caller wrote and removes. Empty: the
    // job writes its own list into the view folder of `workFolder` and removes it.
    QString listFileArgument;
    QString workFolder; // the private working folder; empty: privateUserTmpDir()
    // One file of `folder`, added without a list and without the options below (renaming
    // inside an ".arc" archive). Empty: the selection.
    QString oneFile;
    AddUpdateMode mode = AddUpdateMode::AddAndReplace;
    int compressionIndex = 4; // the compression list's index; -1 when it is off
    int encryptionIndex = -1; // the encryption list's index; -1 when it is off
    bool encryptFileNames = false;
    QString password; // as typed
};

// Adds files to a new or an existing archive with the engine the table gives for the
// type. The console route keeps the archiver's last error line as the message and the
// archiver's summary for the information window, writes "rar" as a ".zip" under a work
// name that goes back to the user's name at the end, and removes the work files a
// stopped or failed run leaves. The library route says why it failed as a notice in the
// middle of the window. A kill leaves an existing archive as it was.
class AddJob : public ArchiveJob
{
    Q_OBJECT
public:
    AddJob(AddRequest request, Questions &questions, QObject *parent = nullptr);
    ~AddJob() override;

    Backend backend() const { return m_backend; }
    // Whether the last start got as far as running an engine: a request that fails before
    // (no list file, the "rar" work name taken) changed nothing and ran nothing.
    bool engineStarted() const { return m_engineStarted; }

signals:
    // The engine is about to run: the add dialog steps aside for the progress window.
    void engineStarting();

protected:
    void doStart() override;
    void doKill() override;

private:
    void startConsole();
    void onConsoleEnded();
    bool writeOwnListFile(QString *argument);
    void removeOwnListFile();
    // Puts the archive written under the "rar" work name back under the user's name; true
    // when nothing is left under the work name.
    bool moveBack();
    QString keptUnderWorkNameText() const;
    // After the console run: a stopped or failed run's work files, the own list file, the
    // "rar" work name (as moveBack).
    bool tidyConsoleRun(bool succeeded);

    void startLibrary();
    void onLibraryProgress(quint64 done, quint64 total);
    void onLibraryEnded(LibraryAddThread::Outcome outcome, const QString &message);

    const AddRequest m_request;
    const Backend m_backend;
    bool m_engineStarted = false;

    std::unique_ptr<ConsoleRun> m_run;
    std::unique_ptr<console::ProgressOutputHandler> m_handler;
    QString m_workName; // the path the console archiver writes
    QString m_ownList;  // the list file this job wrote

    std::unique_ptr<LibraryAddThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_kill;
};

} // namespace bc::engine
