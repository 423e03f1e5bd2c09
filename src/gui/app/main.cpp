#include "core/commandline/command_line.h"
#include "core/platform/logging.h"
#include "gui/about/update_prompts.h"
#include "gui/app/main_window.h"
#include "gui/app/start_without_window.h"
#include "gui/browse/file_icons.h"
#include "gui/platform/desktop_shell_launcher.h"
#include "gui/util/conflict_dialog.h"

#include <QApplication>
#include <QTimer>

#include <memory>

#include <csignal>
#include <cstdio>

namespace {

// "--screenshot FILE": show the main window, save a picture of it and quit. Used
// where no display is at hand (the program then runs under Xvfb).
QString takeScreenshotOption(QStringList &args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--screenshot"));
    if (i < 0 || i + 1 >= args.size())
        return {};
    const QString file = args.at(i + 1);
    args.remove(i, 2);
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a pipe whose reader went away fails with EPIPE instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Help and version print without a display.
    if (argc == 2) {
        const QString option = bc::commandline::asciiLower(QString::fromLocal8Bit(argv[1]));
        if (option == QLatin1String("--help") || option == QLatin1String("--version")) {
            QCoreApplication core(argc, argv);
            const bc::commandline::StartRequest request =
                bc::commandline::parseCommandLine(QCoreApplication::arguments(), {});
            std::fputs(qPrintable(bc::withNewline(request.message)), stdout);
            return request.exitStatus;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindlecap"));
    QStringList args = QApplication::arguments();
    const QString screenshot = takeScreenshotOption(args);
    qCDebug(lcBrindlecap).noquote() << "Arc command line = " + args.join(u' ');

    bc::platform::installDesktopShellLauncher();
    bc::useInstalledIconThemeWhenUnset();
    const bc::commandline::StartRequest start = bc::commandline::parseCommandLine(
        args, bc::commandline::CommandLineEnvironment::ofThisProcess());
    if (const std::optional<int> status = bc::runWithoutWindow(start))
        return *status;
    // Off the window thread; what it finds is shown once the window is up.
    bc::startUpdateCheck(false, args.mid(1));
    auto window = std::make_unique<bc::MainWindow>(start);
    bc::ConflictDialogResolver conflicts(window.get());
    bc::setDefaultConflictResolver(&conflicts);
    int result = 0;
    if (!window->stopBeforeRun()) {
        window->show();
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(1500, window.get(), [&window, screenshot] {
                const bool saved = window->grab().save(screenshot);
                QApplication::exit(saved ? 0 : 1);
            });
        }
        result = QApplication::exec();
    } else if (window->showDialogWithoutWindow()) {
        result = QApplication::exec();
    }
    bc::setDefaultConflictResolver(nullptr);
    window.reset();
    return result;
}
