// Opening an archive in the window against listing it with `7zz l`.
//   bench_open_archive [work folder] [entry counts...]    (defaults: /tmp/bc-bench 10000 100000)
// Archives of N small entries in a few thousand folders are made with 7zz once and kept
// in the work folder. Prints one row per size: seconds for `7zz l`, seconds from
// OpenAnyArch to the root shown, their ratio, and the window's memory per entry.
#include "bench_archives.h"
#include "gui/app/app_forms.h"
#include "gui/app/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

namespace {

double sevenZipListSeconds(const QString &archive)
{
    QElapsedTimer timer;
    timer.start();
    QProcess list;
    list.setStandardOutputFile(QProcess::nullDevice());
    list.start(QStringLiteral("7zz"), {"l", archive});
    list.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchArgs args = bench::parseBenchArgs(QApplication::arguments().mid(1));
    const QString &work = args.work;

    QTextStream out(stdout);
    out << "| entries | 7zz l (s) | open to root shown (s) | ratio | memory per entry (bytes) |\n"
        << "|---|---|---|---|---|\n";
    bc::createForms();
    bc::TfrmMainArch *w = bc::forms().frmMainArch;
    for (int entries : args.sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!bench::makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        const double reference = sevenZipListSeconds(archive);
        w->ReturnToFSExecute();
        const qint64 before = bench::residentKiB();
        QElapsedTimer timer;
        timer.start();
        w->OpenAnyArch(work, QFileInfo(archive).fileName(), false);
        while (w->isListing() || w->fMode)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double open = double(timer.nsecsElapsed()) / 1e9;
        const qint64 grown = bench::residentKiB() - before;
        out << "| " << entries << " | " << QString::number(reference, 'f', 2) << " | "
            << QString::number(open, 'f', 2) << " | " << QString::number(open / reference, 'f', 2)
            << " | " << (grown * 1024 / entries) << " |\n";
        out.flush();
    }
    bc::destroyForms();
    return 0;
}
