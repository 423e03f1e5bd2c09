// Opening an archive against listing it with `7zz l`.
//   bench_open_archive [work folder] [entry counts...]    (defaults: /tmp/bc-bench 10000 100000)
// Archives of N small entries in a few thousand folders are made with 7zz once and kept
// in the work folder. Prints one row per size: seconds for `7zz l`, seconds from the
// list job's start to the root's rows built (what the window does before it shows
// them), their ratio, and the memory the listing keeps per entry.
#include "bench_archives.h"
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/list_entries.h"
#include "core/engine/jobs/list_job.h"
#include "core/engine/questions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchArgs args = bench::parseBenchArgs(QCoreApplication::arguments().mid(1));
    const QString &work = args.work;

    QTextStream out(stdout);
    out << "| entries | 7zz l (s) | open to root shown (s) | ratio | memory per entry (bytes) |\n"
        << "|---|---|---|---|---|\n";
    NoQuestions questions;
    bc::FileTypeCache types;
    for (int entries : args.sizes) {
        const QString archive = work + QStringLiteral("/bench%1.7z").arg(entries);
        if (!bench::makeArchive(work, entries, archive)) {
            out << "could not make " << archive << "\n";
            return 1;
        }
        const double reference = sevenZipListSeconds(archive);
        const qint64 before = bench::residentKiB();
        QElapsedTimer timer;
        timer.start();
        bc::ArchiveModel model;
        bc::FolderView root;
        {
            bc::engine::ListJob job({archive, QString()}, questions);
            QObject::connect(&job, &bc::engine::ListJob::attemptStarted,
                             [&] { model.startListing(); });
            QObject::connect(&job, &bc::engine::ListJob::entriesFound,
                             [&](const bc::ListEntryBatch &batch) {
                                 for (const bc::console::ListEntry &entry : batch)
                                     bc::addListEntry(model, entry);
                             });
            if (job.exec() != bc::engine::JobOutcome::Succeeded) {
                out << "could not list " << archive << "\n";
                return 1;
            }
        }
        root.fillFromArchive(model, QString(), types);
        root.sort(bc::ViewSortOrder::NameA);
        const double open = double(timer.nsecsElapsed()) / 1e9;
        const qint64 grown = bench::residentKiB() - before;
        out << "| " << entries << " | " << QString::number(reference, 'f', 2) << " | "
            << QString::number(open, 'f', 2) << " | " << QString::number(open / reference, 'f', 2)
            << " | " << (grown * 1024 / entries) << " |\n";
        out.flush();
    }
    return 0;
}
