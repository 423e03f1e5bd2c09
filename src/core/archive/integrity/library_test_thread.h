#pragma once

#include "core/platform/messages.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

namespace bc {

// Tests an archive through the 7-Zip library on its own thread: opens it, decodes every
// item in the library's test mode (nothing is written) and sends the summary to the
// information dialog. Asks the test form for a password (WM_TEST_PASSWORD 0) when the
// names or an item need one or the one given is wrong. Reports a file that is no archive,
// or the first item that fails with the library's reason (WM_TEST_PASSWORD 1 and
// WM_SAY_TEXT to the main window), without a summary. Ends by posting WM_PROGRESS_DONE to
// the progress dialog, except after a password question. Deletes itself when finished.
class TInfoJedi : public QThread
{
    Q_OBJECT
public:
    struct Targets
    {
        platform::MessageTarget *progress = nullptr;
        platform::MessageTarget *info = nullptr;
        platform::MessageTarget *test = nullptr;
        platform::MessageTarget *main = nullptr;
    };

    // isKill stops the test at its next step (the progress dialog's cancel sets it).
    TInfoJedi(const QString &archive, const std::optional<QString> &password,
              const Targets &targets, std::shared_ptr<std::atomic<bool>> isKill,
              const QString &notArchiveText);

protected:
    void run() override;

private:
    // False when the test form was asked for a password (it ends the progress itself).
    bool test();

    const QString m_archive;
    const std::optional<QString> m_password;
    const Targets m_targets;
    const std::shared_ptr<std::atomic<bool>> m_kill;
    const QString m_notArchiveText;
};

} // namespace bc
