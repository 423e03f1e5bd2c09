// Opening an archive in the window against listing it with `7zz l`.
//   bench_open_archive [work folder] [entry counts...]    (defaults: /tmp/bc-bench 10000 100000)
// Archives of N small entries in a few thousand folders are made with 7zz once and kept
// in the work folder. Prints one row per size: seconds for `7zz l`, seconds from
// OpenAnyArch to the root shown, their ratio, and the window's memory per entry.
#include "app/app_forms.h"
#include "app/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 3000;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

bool makeArchive(const QString &work, int entries, const QString &archive)
{
    if (QFileInfo::exists(archive))
        return true;
    const QString tree = work + QStringLiteral("/tree%1").arg(entries);
    QDir(tree).removeRecursively();
    for (int f = 0; f < kFolders; ++f)
        QDir().mkpath(tree + QStringLiteral("/d%1/s%2").arg(f % 30).arg(f));
    for (int i = 0; i < entries; ++i) {
        const int f = i % kFolders;
        const QByteArray path = QFile::encodeName(
            tree + QStringLiteral("/d%1/s%2/file%3.txt").arg(f % 30).arg(f).arg(i));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray body = QByteArray::number(i);
        if (::write(fd, body.constData(), size_t(body.size())) < 0) {
            ::close(fd);
            return false;
        }
        ::close(fd);
    }
    QProcess zip;
    zip.setWorkingDirectory(tree);
    zip.start(QStringLiteral("7zz"), {"a", "-bd", "-mx1", "-mmt=on", archive, "."});
    const bool ok = zip.waitForFinished(-1) && zip.exitCode() == 0;
    QDir(tree).removeRecursively();
    return ok;
}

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
    QStringList args = QApplication::arguments().mid(1);
    const QString work = args.isEmpty() ? QStringLiteral("/tmp/bc-bench") : args.takeFirst();
    QList<int> sizes;
    for (const QString &a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    QDir().mkpath(work);
    qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(work + QStringLiteral("/reg")));

    QTextStream out(stdout);
    out << "| entries | 7zz l (s) | open to root shown (s) | ratio | memory per entry (bytes) |\n"
        << "|---|---|---|---|---|\n";
    bc::createForms();
    bc::TfrmMainArch *w = bc::forms().frmMainArch;
    for (int entries : sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        const double reference = sevenZipListSeconds(archive);
        w->ReturnToFSExecute();
        const qint64 before = residentKiB();
        QElapsedTimer timer;
        timer.start();
        w->OpenAnyArch(work, QFileInfo(archive).fileName(), false);
        while (w->isListing() || w->fMode)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double open = double(timer.nsecsElapsed()) / 1e9;
        const qint64 grown = residentKiB() - before;
        out << "| " << entries << " | " << QString::number(reference, 'f', 2) << " | "
            << QString::number(open, 'f', 2) << " | " << QString::number(open / reference, 'f', 2)
            << " | " << (grown * 1024 / entries) << " |\n";
        out.flush();
    }
    bc::destroyForms();
    return 0;
}
