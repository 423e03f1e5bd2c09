// A drag out of the window on a real X server (Xvfb, started here) into another program
// that accepts text/uri-list drops: the archive arrives there as a folder of its contents,
// extracted when that program asked for the files.
#include "common/grid_selection.h"
#include "common/isolated_environment.h"
#include "common/recording_prompts.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "gui/app/main_window.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace bc;

namespace {

// An Xvfb of this test's own on a free display, for as long as the test runs.
class XServer
{
public:
    XServer()
    {
        // Another X server starting at the same time (a parallel test) can take the
        // display this one chose; such a server ends at once, and the next try picks
        // another display.
        for (int attempt = 0; attempt < 5 && m_display.isEmpty(); ++attempt)
            start();
    }
    ~XServer() { stop(); }
    QByteArray display() const { return m_display; }

private:
    void start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        char buffer[16] = {};
        const ssize_t n = m_pid > 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
        ::close(fds[0]);
        if (n <= 0)
            return stop();
        const QByteArray number = QByteArray(buffer, int(n)).trimmed();
        // It answers once it listens; one that gave up right after has ended by now.
        QTest::qSleep(300);
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number)))
            return stop();
        m_display = ':' + number;
    }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    QByteArray m_display;
};

} // namespace

class TestDragToOtherProgram : public QObject
{
    Q_OBJECT
private slots:
    void archiveArrivesInTheOtherProgramAsAFolder()
    {
        test::IsolatedEnvironment env;
        const QString dir = env.filePath(QStringLiteral("work"));
        const QString out = env.filePath(QStringLiteral("out"));
        QVERIFY(test::writeTree(dir, {{"src/docs/a.txt", "alpha"}, {"src/top.txt", "top"}}));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(test::runShell(dir + QStringLiteral("/src"),
                               QStringLiteral("7zz a -bd ../t.7z docs top.txt >/dev/null")));

        QProcess receiver;
        receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        receiver.start(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/uri_drop_receiver"),
                       {out, QStringLiteral("700"), QStringLiteral("100")});
        QVERIFY(receiver.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return receiver.canReadLine(); }, 10000));
        QCOMPARE(receiver.readLine().trimmed(), QByteArray("ready"));
        QTest::qWait(500);

        MainWindow w;
        test::RecordingPrompts prompts(w);
        w.setGeometry(0, 0, 650, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *grid = w.findChild<QTreeView *>(QStringLiteral("grid"));
        w.navigateTo(dir);
        QVERIFY(test::selectRowsByName(w, *grid, {QStringLiteral("t.7z")}));
        QWidget *viewport = grid->viewport();
        const QPoint start =
            grid->visualRect(grid->model()->index(w.folderView().rowOfName("t.7z"), 0)).center();
        const QPoint target = viewport->mapFromGlobal(QPoint(850, 250));

        // The moves and the release arrive while the drag's own loop runs: they start once
        // the drag exists, however long a loaded machine takes to begin it.
        int step = 0;
        QTimer mover;
        mover.setInterval(200);
        QObject::connect(&mover, &QTimer::timeout, viewport, [&] {
            if (!viewport->findChild<QDrag *>())
                return;
            if (++step <= 6) {
                QTest::mouseMove(viewport, start + (target - start) * step / 6);
                return;
            }
            mover.stop();
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, target);
        });
        mover.start();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(10, 0));

        // The window answers the other program's request for the files from its own loop.
        QVERIFY(QTest::qWaitFor([&] { return receiver.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(receiver.exitCode(), 0);
        QCOMPARE(receiver.readAll().trimmed(), QByteArray("received t"));
        QCOMPARE(test::readTree(out),
                 (test::Tree{{"t/docs/a.txt", "alpha"}, {"t/top.txt", "top"}}));
    }
};

int main(int argc, char **argv)
{
    XServer server;
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestDragToOtherProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_drag_to_other_program.moc"
