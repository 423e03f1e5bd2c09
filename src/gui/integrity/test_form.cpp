/*
 * Tests an archive under the shared progress window and then shows the result in the information
 * window. Names ending in .arc, .bz2 or .xz go to the console archiver, and all others to a
 * TInfoJedi worker thread. Outcomes arrive as WM_TEST_PASSWORD and WM_TEST_ERROR messages through
 * handleMessage, which sets fExtractState. esPwdOK makes TestingArch repeat the whole test with
 * the new password, esCancel suppresses the summary, and any other state leads to showSummary.
 * TestThread and bActive let the message handlers kill a console run still going.
 */
#include "gui/integrity/test_form.h"

#include "core/app/strings.h"
#include "core/archive/console/archiver_exit.h"
#include "core/archive/console/command_lines.h"
#include "core/archive/console/exec_thread.h"
#include "core/archive/console/progress_output_handler.h"
#include "core/archive/integrity/info_jedi.h"
#include "core/dialogs/cancel_hooks.h"
#include "core/dialogs/form_run_sink.h"
#include "core/dialogs/progress_cases.h"
#include "core/util/path_utils.h"
#include "gui/app/app_forms.h"
#include "gui/app/main_window.h"
#include "gui/app/user_prompts.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/dialogs/progress_sink.h"

#include <QCoreApplication>
#include <QThread>

namespace bc {

using namespace platform;

TfrmTest::TfrmTest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTest"));
}

TfrmTest::~TfrmTest()
{
    stopMessages();
    // A console run still going when the form is destroyed is killed.
    if (TestThread)
        TestThread->Kill();
}

bool TfrmTest::testedByConsole(const QString &name)
{
    // For example "a.tar.xz" is tested by the console archiver and "a.zip" by the library worker.
    return HasExtension(name, QStringLiteral(".arc")) ||
           HasExtension(name, QStringLiteral(".bz2")) || HasExtension(name, QStringLiteral(".xz"));
}

void TfrmTest::TestingArch(const QString &folder, const QString &name, const QString &password)
{
    fDir = FolderPathText(folder);
    fArchName = name;
    fPwd = password;
    // A password entered during a run starts the whole test again with it.
    for (;;) {
        // Reset on each pass, so a repeated run does not mix in the earlier run's info or state.
        archInf = console::TPackInfo();
        fExtractState = TExtractState::esReady;
        const bool console = testedByConsole(name);
        if (console)
            runConsoleTest();
        else
            runLibraryTest();
        if (fExtractState == TExtractState::esPwdOK)
            continue;
        if (fExtractState != TExtractState::esCancel)
            showSummary(console);
        return;
    }
}

void TfrmTest::runConsoleTest()
{
    TfrmProgress *progress = forms().frmProgress;
    FormRunSink testSink(*this, WM_TEST_PASSWORD, WM_TEST_ERROR);
    ProgressSink sink(*progress, &testSink);
    console::ProgressOutputHandler handler(console::ConsoleOperation::Test, sink);
    // Error lines are collected afresh for each run.
    m_consoleErrors.reset();
    // The error line is taken before the handler reports it, so the form can show it.
    const auto output = [this, &handler](const QString &chunk) {
        m_consoleErrors.handleChunk(chunk);
        handler.handleChunk(chunk);
    };
    auto *runner = new console::TExecThread(
        console::testCommandLine(console::programFolder(), fDir, {fArchName}, fPwd), output,
        // On the runner's thread: plain fields and a queued close only.
        [this, progress] {
            // Only a state no message has set becomes esComplete; a cancel, error or password
            // request keeps its own.
            if (fExtractState == TExtractState::esReady)
                fExtractState = TExtractState::esComplete;
            QMetaObject::invokeMethod(progress, "closeKeepingResult", Qt::QueuedConnection);
            bActive = false;
        },
        false);
    TestThread = runner;
    progress->prepare(ProgressCase::ConsoleTest, fArchName, KillConsoleRunner(runner));
    bActive = true;
    progress->showModeless();
    runner->waitForEnd();
    // The end handler's queued close must not reach the next run's dialog.
    QCoreApplication::processEvents();
    // An abort counts as a cancel unless a password request caused it, because onTestPassword also
    // sets kAborted before closing the window.
    if (progress->MyResult == TfrmProgress::kAborted && fExtractState != TExtractState::esPwdOK)
        fExtractState = TExtractState::esCancel;
    // A run that failed without an error line is no passed test.
    if (fExtractState == TExtractState::esComplete &&
        !console::ArchiverSucceeded(runner->exitCode())) {
        fExtractState = TExtractState::esCancel;
        userPrompts().showError(nullptr, console::ArchiverFailureText(runner->exitCode()));
    }
    archInf = handler.archInf();
    // Cleared before the delete, so the message handlers never kill a freed runner.
    TestThread = nullptr;
    delete runner;
    progress->hide();
}

void TfrmTest::runLibraryTest()
{
    TfrmProgress *progress = forms().frmProgress;
    TfrmPackInfo *info = forms().frmPackInfo;
    info->PackInfo = console::TPackInfo();
    // A fresh kill flag for each run, shared by the worker and the progress window's abort.
    m_kill = std::make_shared<std::atomic<bool>>(false);
    const QString path = JoinPath(fDir, fArchName);
    progress->prepare(ProgressCase::LibraryTest, path, SetKillFlag(m_kill));
    auto *thread = new TInfoJedi(path, fPwd.isEmpty() ? std::nullopt : std::optional(fPwd),
                                 {progress, info, this, forms().frmMainArch}, m_kill,
                                 strings().strlFileNoArchive);
    thread->start();
    const int result = progress->showProgress();
    // Only a run no message has decided becomes a cancel on abort; an error or password request
    // keeps its own state.
    if (result == TfrmProgress::kAborted && fExtractState == TExtractState::esReady) {
        // A cancelled test stops its worker too.
        m_kill->store(true);
        fExtractState = TExtractState::esCancel;
    }
}

void TfrmTest::showSummary(bool console)
{
    TfrmPackInfo *info = forms().frmPackInfo;
    info->fCase = 1;
    // For library tests PackInfo stays as filled during the run, since the worker was given the
    // information window.
    if (console)
        info->PackInfo = archInf;
    info->PackInfo.fArchName = JoinPath(fDir, fArchName);
    info->exec();
}

qintptr TfrmTest::handleMessage(quint32 msg, WParam wParam, LParam)
{
    if (msg == WM_TEST_PASSWORD)
        onTestPassword(wParam);
    else if (msg == WM_TEST_ERROR)
        onTestError(wParam);
    return 0;
}

void TfrmTest::onTestPassword(WParam wParam)
{
    // wParam 1 cancels, 0 asks for a password, and any other value is ignored.
    if (wParam == 1) {
        fExtractState = TExtractState::esCancel;
        return;
    }
    if (wParam != 0)
        return;
    fExtractState = TExtractState::esPwdOK;
    TfrmProgress *progress = forms().frmProgress;
    // kAborted together with esPwdOK tells runConsoleTest that this handler closed the window, not
    // the user.
    progress->MyResult = TfrmProgress::kAborted;
    if (bActive && TestThread)
        TestThread->Kill();
    // The progress window closes before the password prompt opens.
    progress->closeKeepingResult();
    const std::optional<QString> password =
        userPrompts().askPassword(this, JoinPath(fDir, fArchName));
    if (password)
        fPwd = *password;
    else
        fExtractState = TExtractState::esCancel;
}

void TfrmTest::onTestError(WParam wParam)
{
    fExtractState = TExtractState::esCancel;
    TfrmProgress *progress = forms().frmProgress;
    // kRetry, not kAborted, so runConsoleTest's abort check leaves the esCancel set above as it
    // is.
    progress->MyResult = TfrmProgress::kRetry;
    if (TestThread)
        TestThread->Kill();
    progress->closeKeepingResult();
    const QString label = JoinPath(fDir, fArchName);
    // wParam 2 gives a general failure with the archiver's last error line appended; 0 reports a
    // damaged file or no archive; any other value reports a damaged archive.
    if (wParam == 2) {
        // Not damage (a full disk, a question it could not ask): the archiver's own words.
        QString text = tr("Testing %s failed").replace(QLatin1String("%s"), label);
        if (!m_consoleErrors.lastError().isEmpty())
            text += u'\n' + m_consoleErrors.lastError();
        userPrompts().showError(nullptr, text);
        return;
    }
    const QString text =
        wParam != 0 ? tr("Archive %s damaged") : tr("File %s damaget or not archive");
    userPrompts().showError(nullptr, QString(text).replace(QLatin1String("%s"), label));
}

} // namespace bc
