// Draws the information window after the Test command on an ".arc" archive (console
// engine) and on a ".7z" (library engine), for the documentation:
//   info_dialog_screenshots <folder>
// writes info-after-arc-test.png and info-after-7z-test.png there. Runs on the offscreen
// platform in a private home folder; the archives are made on the spot by arc and 7zz.
#include "common/isolated_environment.h"
#include "common/shell_run.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/pack_info_dialog.h"
#include "gui/integrity/test_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace bc;

namespace {

// Runs the Test command on one archive and saves the information window it shows.
bool drawAfterTest(MainWindow &window, const QString &folder, const QString &archive,
                   const QString &picture)
{
    bool saved = false;
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        auto *info = window.findChild<PackInfoDialog *>();
        if (!info || !info->isVisible())
            return;
        saved = info->grab().save(picture);
        info->accept();
    });
    grabber.start(50);
    window.findChild<TestDialog *>()->testArchive(folder, archive, QString());
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: info_dialog_screenshots <folder>\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    test::IsolatedEnvironment env;
    const QString work = env.filePath(QStringLiteral("Projects/report-2026"));
    const QString arc = QCoreApplication::applicationDirPath() + QStringLiteral("/arc");
    if (!QDir().mkpath(work + QStringLiteral("/src/notes")) ||
        !test::runShell(work, QStringLiteral("head -c 300000 /dev/urandom > src/photo.raw; "
                                             "seq 1 60000 > src/notes/figures.txt; "
                                             "cp /usr/share/common-licenses/GPL-3 src/notes/; ") +
                                  arc +
                                  QStringLiteral(" a backup.arc photo.raw notes -m4 "
                                                 "-dp\"$PWD/src\" -y >/dev/null && "
                                                 "cd src && 7zz a -bd ../photos.7z . "
                                                 ">/dev/null"))) {
        std::fprintf(stderr, "could not make the archives\n");
        return 1;
    }
    MainWindow window;
    window.resize(900, 600);
    window.show();
    const bool ok = drawAfterTest(window, work, QStringLiteral("backup.arc"),
                                  out + QStringLiteral("/info-after-arc-test.png")) &&
                    drawAfterTest(window, work, QStringLiteral("photos.7z"),
                                  out + QStringLiteral("/info-after-7z-test.png"));
    if (!ok)
        std::fprintf(stderr, "the information window did not show\n");
    return ok ? 0 : 1;
}
