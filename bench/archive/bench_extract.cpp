// Extracting a whole archive through the extract job against `7zz x`.
//   bench_extract [work folder] [entry counts...]    (defaults: /tmp/bc-bench 10000 100000)
// Prints one row per size: seconds for `7zz x` into a new folder, seconds for the job's
// extraction into a new folder and into a folder that already holds every file (the
// merge then meets a conflict per file, "overwrite"), and the ratios to 7zz.
#include "bench_archives.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/questions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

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

double sevenZipExtractSeconds(const QString &archive, const QString &into)
{
    QDir(into).removeRecursively();
    QElapsedTimer timer;
    timer.start();
    QProcess x;
    x.setStandardOutputFile(QProcess::nullDevice());
    x.start(QStringLiteral("7zz"), {"x", "-bd", "-y", "-o" + into, archive});
    x.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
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
    const bench::BenchArgs args = bench::parseBenchArgs(QCoreApplication::arguments().mid(1));
    const QString &work = args.work;

    QTextStream out(stdout);
    out << "| entries | 7zz x (s) | new folder (s) | ratio | existing folder (s) | ratio |\n"
        << "|---|---|---|---|---|---|\n";
    for (int entries : args.sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!bench::makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        const QString into = work + QStringLiteral("/out%1").arg(entries);
        const double reference = sevenZipExtractSeconds(archive, into);
        QDir(into).removeRecursively();
        const double fresh = jobExtractSeconds(archive, into);
        const double merged = jobExtractSeconds(archive, into);
        QDir(into).removeRecursively();
        if (fresh < 0 || merged < 0) {
            out << "the extraction of " << archive << " failed\n";
            return 1;
        }
        out << "| " << entries << " | " << QString::number(reference, 'f', 2) << " | "
            << QString::number(fresh, 'f', 2) << " | " << QString::number(fresh / reference, 'f', 2)
            << " | " << QString::number(merged, 'f', 2) << " | "
            << QString::number(merged / reference, 'f', 2) << " |\n";
        out.flush();
    }
    return 0;
}
