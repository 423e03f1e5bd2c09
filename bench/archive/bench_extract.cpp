// Extracting a whole archive through the extract job against 7zz.
//   bench_extract [--runs N] [work folder] [entry counts...]
//                                          (defaults: 1 run, /tmp/bc-bench 10000 100000)
//   bench_extract --once <archive> <folder>
// The second form runs the job once into the folder as it is (for strace or perf, whose
// counts would otherwise mix in the 7zz runs) and prints its time.
// Prints one row per size: into a new folder, `7zz x` and the job; into a folder that
// already holds every file, `7zz x -aoa` and the job ("overwrite": a conflict per file);
// each with its ratio to 7zz. The last line holds the largest ratios of the run. With
// --runs, every size is measured N times in turn (a row each) and a summary row gives the
// median ratio and its range: single runs swing with whatever else the machine does.
// Every timed run starts after sync, so writes still pending from the run before do not
// count against it.
#include "bench_archives.h"
#include "bench_spread.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/questions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

// "Overwrite" asks nothing; anything else would be a fault of the run.
class NoQuestions : public bc::engine::Questions
{
public:
    std::optional<QString> askPassword(const QString &) override { return std::nullopt; }
    bc::ConflictAnswer askConflict(const QString &, const QString &) override
    {
        return {bc::ConflictChoice::Overwrite, true};
    }
    bool askYesNo(const QString &, const QString &) override { return false; }
    void showError(const QString &text) override { QTextStream(stderr) << text << '\n'; }
    void showNotice(const QString &text) override { showError(text); }
};

// `7zz x` into the folder; with `overwrite` (-aoa) over what is there.
double sevenZipExtractSeconds(const QString &archive, const QString &into, bool overwrite)
{
    QStringList args{"x", "-bd", "-y", "-o" + into, archive};
    if (overwrite)
        args << "-aoa";
    ::sync();
    QElapsedTimer timer;
    timer.start();
    QProcess x;
    x.setStandardOutputFile(QProcess::nullDevice());
    x.start(QStringLiteral("7zz"), args);
    const bool ok = x.waitForFinished(-1) && x.exitCode() == 0;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return ok ? seconds : -1;
}

// The whole archive into the folder as the Extract command runs it: staged, then merged
// with "overwrite". A negative time when it failed.
double jobExtractSeconds(const QString &archive, const QString &into)
{
    bc::engine::ExtractRequest request;
    request.archive = archive;
    request.destination = into;
    request.overwrite = bc::OverwriteMode::Overwrite;
    NoQuestions questions;
    bc::engine::ExtractJob job(request, questions);
    ::sync();
    QElapsedTimer timer;
    timer.start();
    const bool ok = job.exec() == bc::engine::JobOutcome::Succeeded;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList plain = QCoreApplication::arguments().mid(1);
    if (plain.size() == 3 && plain.first() == QLatin1String("--once")) {
        qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(plain.at(2) + QStringLiteral(".reg")));
        const double seconds = jobExtractSeconds(plain.at(1), plain.at(2));
        QTextStream(stdout) << QString::number(seconds, 'f', 3) << "\n";
        return seconds < 0 ? 1 : 0;
    }
    QStringList rest = plain;
    int runs = 1;
    if (rest.size() >= 2 && rest.first() == QLatin1String("--runs")) {
        runs = std::max(1, rest.at(1).toInt());
        rest = rest.mid(2);
    }
    const bench::BenchArgs args = bench::parseBenchArgs(rest);
    const QString &work = args.work;

    QTextStream out(stdout);
    out << "| entries | 7zz x (s) | new folder (s) | ratio | 7zz x -aoa (s) | existing folder (s) "
           "| ratio |\n"
        << "|---|---|---|---|---|---|---|\n";
    double worstFresh = 0;
    double worstMerged = 0;
    const auto s = [](double value) { return QString::number(value, 'f', 2); };
    for (int entries : args.sizes) {
        std::vector<double> freshRatios;
        std::vector<double> mergedRatios;
        for (int run = 0; run < runs; ++run) {
            const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
            if (!bench::makeArchive(work, entries, archive)) {
                out << "could not make " << archive << "\n";
                return 1;
            }
            const QString into = work + QStringLiteral("/out%1").arg(entries);
            QDir(into).removeRecursively();
            const double reference = sevenZipExtractSeconds(archive, into, false);
            const double referenceOver = sevenZipExtractSeconds(archive, into, true);
            QDir(into).removeRecursively();
            const double fresh = jobExtractSeconds(archive, into);
            const double merged = jobExtractSeconds(archive, into);
            QDir(into).removeRecursively();
            if (reference < 0 || referenceOver < 0 || fresh < 0 || merged < 0) {
                out << "the extraction of " << archive << " failed\n";
                return 1;
            }
            worstFresh = std::max(worstFresh, fresh / reference);
            worstMerged = std::max(worstMerged, merged / referenceOver);
            freshRatios.push_back(fresh / reference);
            mergedRatios.push_back(merged / referenceOver);
            out << "| " << entries << " | " << s(reference) << " | " << s(fresh) << " | "
                << s(fresh / reference) << " | " << s(referenceOver) << " | " << s(merged) << " | "
                << s(merged / referenceOver) << " |\n";
            out.flush();
        }
        if (runs > 1) {
            const bench::Spread fresh = bench::spreadOf(freshRatios);
            const bench::Spread merged = bench::spreadOf(mergedRatios);
            out << "| " << entries << ", median of " << runs << " (range) | | | "
                << bench::spreadText(fresh, 2) << " | | | " << bench::spreadText(merged, 2)
                << " |\n";
        }
    }
    out << "ratio to 7zz: new folder " << QString::number(worstFresh, 'f', 2)
        << ", existing folder " << QString::number(worstMerged, 'f', 2) << "\n";
    return 0;
}
