// Opening an archive against listing it with `7zz l`.
//   bench_open_archive [work folder] [entry counts...] [--runs N]
//       (defaults: /tmp/bc-bench 10000 100000, 5 runs)
// Archives of N small entries in a few thousand folders are made with 7zz once and kept
// in the work folder. Each run lists the archive in a process of its own, `7zz l` and
// this program by turns, so neither takes the processor from the other and each peak
// memory is its own. Prints one row per size: the median time and peak memory of both
// over the runs with their spread, and their ratios; the last line gives the ratios at
// the largest size. Our time runs from the list job's start to the root's rows built
// (what the window does before it shows them). The last column is what our process holds
// before it reads anything (the libraries it loads), a part of its peak no listing changes.
#include "bench_archives.h"
#include "bench_spread.h"
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/list_entries.h"
#include "core/engine/jobs/list_job.h"
#include "core/engine/questions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kOpenOnce[] = "--open-once";

// The benchmark's archives hold no password and every one opens: nothing to answer.
class NoQuestions : public bc::engine::Questions
{
public:
    std::optional<QString> askPassword(const QString &) override { return std::nullopt; }
    bc::ConflictAnswer askConflict(const QString &, const QString &) override
    {
        return {bc::ConflictChoice::Cancel, false};
    }
    bool askYesNo(const QString &, const QString &) override { return false; }
    void showError(const QString &text) override { QTextStream(stderr) << text << "\n"; }
    void showNotice(const QString &text) override { showError(text); }
};

// One run in this process: lists the archive as the window does and writes the seconds
// from the job's start to the root's rows built, then the resident MiB before the listing.
int openOnce(const QString &archive)
{
    const qint64 startKiB = bench::residentKiB();
    NoQuestions questions;
    bc::FileTypeCache types;
    QElapsedTimer timer;
    timer.start();
    bc::ArchiveModel model;
    bc::FolderView root;
    {
        bc::engine::ListJob job({archive, QString()}, questions);
        QObject::connect(&job, &bc::engine::ListJob::attemptStarted, [&] { model.startListing(); });
        QObject::connect(&job, &bc::engine::ListJob::entriesFound,
                         [&](const bc::ListEntryBatch &batch) {
                             for (const bc::console::ListEntry &entry : batch)
                                 bc::addListEntry(model, entry);
                         });
        if (job.exec() != bc::engine::JobOutcome::Succeeded) {
            QTextStream(stderr) << "could not list " << archive << "\n";
            return 1;
        }
    }
    root.fillFromArchive(model, QString(), types);
    root.sort(bc::ViewSortOrder::NameA);
    QTextStream(stdout) << double(timer.nsecsElapsed()) / 1e9 << " " << double(startKiB) / 1024.0
                        << "\n";
    return 0;
}

struct RunResult
{
    double seconds = -1; // wall time, or what the child wrote when it measures itself
    double peakMiB = -1; // the child's peak resident memory
};

// Runs a program with its output in `outFile` and waits for it through wait4, which
// also gives the child's peak memory.
RunResult runChild(const QString &program, const QStringList &args, const QString &outFile)
{
    std::vector<QByteArray> raw{QFile::encodeName(program)};
    for (const QString &a : args)
        raw.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : raw)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outFile);

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    RunResult result;
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args.first() == QLatin1String(kOpenOnce))
        return openOnce(args.at(1));

    int runs = 5;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const bench::BenchArgs bargs = bench::parseBenchArgs(args);
    const QString &work = bargs.work;
    const QString self = QCoreApplication::applicationFilePath();
    const QString childOut = work + QStringLiteral("/open-once.out");

    QTextStream out(stdout);
    out << "runs per size: " << runs << "; median (lowest-highest)\n"
        << "| entries | 7zz l (s) | open to root shown (s) | time ratio | 7zz l peak (MiB) | "
           "open peak (MiB) | memory ratio | open at start (MiB) |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    out.flush();
    double timeRatio = 0;
    double memoryRatio = 0;
    int largest = 0;
    for (int entries : bargs.sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!bench::makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        std::vector<double> refTimes, refPeaks, openTimes, openPeaks, openStarts;
        for (int run = 0; run < runs; ++run) {
            const RunResult ref =
                runChild(QStringLiteral("7zz"), {QStringLiteral("l"), archive}, "/dev/null");
            const RunResult open = runChild(self, {QLatin1String(kOpenOnce), archive}, childOut);
            QFile written(childOut);
            bool parsed = false;
            double openSeconds = 0;
            double openStart = 0;
            if (written.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> fields = written.readAll().simplified().split(' ');
                bool startParsed = false;
                openSeconds = fields.value(0).toDouble(&parsed);
                openStart = fields.value(1).toDouble(&startParsed);
                parsed = parsed && startParsed;
            }
            if (ref.seconds < 0 || open.seconds < 0 || !parsed) {
                out << "could not list " << archive << "\n";
                return 1;
            }
            refTimes.push_back(ref.seconds);
            refPeaks.push_back(ref.peakMiB);
            openTimes.push_back(openSeconds);
            openPeaks.push_back(open.peakMiB);
            openStarts.push_back(openStart);
        }
        const bench::Spread refTime = bench::spreadOf(refTimes),
                            openTime = bench::spreadOf(openTimes);
        const bench::Spread refPeak = bench::spreadOf(refPeaks),
                            openPeak = bench::spreadOf(openPeaks);
        const bench::Spread openStart = bench::spreadOf(openStarts);
        timeRatio = openTime.median / refTime.median;
        memoryRatio = openPeak.median / refPeak.median;
        largest = entries;
        out << "| " << entries << " | " << bench::spreadText(refTime, 2) << " | "
            << bench::spreadText(openTime, 2) << " | " << QString::number(timeRatio, 'f', 2)
            << " | " << bench::spreadText(refPeak, 0) << " | " << bench::spreadText(openPeak, 0)
            << " | " << QString::number(memoryRatio, 'f', 2) << " | "
            << bench::spreadText(openStart, 0) << " |\n";
        out.flush();
    }
    QFile::remove(childOut);
    out << "ratio to 7zz l at " << largest << " entries: time "
        << QString::number(timeRatio, 'f', 2) << ", peak memory "
        << QString::number(memoryRatio, 'f', 2) << "\n";
    return 0;
}
