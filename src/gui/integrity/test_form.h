#pragma once

#include "core/archive/console/error_line_catcher.h"
#include "core/archive/console/pack_info.h"
#include "core/platform/messages.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>

namespace bc {

namespace console {
class TExecThread;
}

enum class TExtractState
{
    esReady,
    esPwdOK,
    esCancel,
    esComplete
};

// The Test command: tests one archive with the console archiver (".arc", ".bz2",
// ".xz") or the 7-Zip library, asks for a password when needed and shows the summary.
// An invisible form: it holds the operation's state and receives the engines' messages.
class TfrmTest : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit TfrmTest(QWidget *parent = nullptr);
    ~TfrmTest() override;

    // Tests folder/name with the password (empty for none).
    void TestingArch(const QString &folder, const QString &name, const QString &password);

    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override;

    TExtractState fExtractState = TExtractState::esReady;
    QString fDir;
    QString fArchName;
    QString fPwd;

    // Archives the console archiver tests.
    static bool testedByConsole(const QString &name);

private:
    void runConsoleTest();
    void runLibraryTest();
    void showSummary(bool console);
    void onTestPassword(platform::WParam wParam);
    void onTestError(platform::WParam wParam);

    QPointer<console::TExecThread> TestThread;
    std::shared_ptr<std::atomic<bool>> m_kill;
    console::TPackInfo archInf;
    console::ErrorLineCatcher m_consoleErrors; // the archiver's last "ERROR:" line
    bool bActive = false;
};

} // namespace bc
