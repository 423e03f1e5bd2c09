#pragma once

#include "core/engine/add/add_request.h"
#include "core/engine/console/console_backend_run.h"
#include "core/engine/console/progress_output_handler.h"

namespace bc::engine {

// An add through the console archiver ("arc", and "rar" written as a ".zip" under a work
// name that goes back to the user's name at the end). The archiver's last error line is
// the message; a stopped or failed run's work files and the run's own list file go.
class ConsoleAddRun final : public ConsoleBackendRun
{
    Q_OBJECT
public:
    ConsoleAddRun(const AddRequest &request, QString password);
    ~ConsoleAddRun() override;

    bool writesArchive() const override { return true; }

protected:
    std::optional<console::ConsoleCommand> command() override;
    void handleChunk(const QString &chunk) override { m_handler.handleChunk(chunk); }
    void archiverEnded() override;
    void afterEnd() override;

private:
    bool writeOwnListFile(QString *argument);
    void removeOwnListFile();
    // Puts the archive written under the "rar" work name back under the user's name; true
    // when nothing is left under the work name.
    bool moveBack();
    QString keptUnderWorkNameText() const;
    // After the run: a stopped or failed run's work files, the own list file, the "rar"
    // work name (as moveBack).
    bool tidy(bool succeeded);

    const AddRequest m_request;
    const QString m_password;
    console::ProgressOutputHandler m_handler;
    QString m_workName; // the path the archiver writes
    QString m_ownList;  // the list file this run wrote
    bool m_tidied = true;
};

} // namespace bc::engine
