// Building and sorting the view of a large folder, and building the model of an
// archive with a million entries. The last line compares reading the large folder into
// the view with `ls -l` of it (which reads the same facts of every file), as medians of
// five runs.
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace bc;

namespace {

constexpr int kFiles = 100000;

const QString &largeFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        const QByteArray base = QFile::encodeName(dir.path()) + '/';
        const char *exts[] = {".txt", ".jpg", ".tar.gz", ".cpp", ""};
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name =
                base + "File" + QByteArray::number(i * 7919 % kFiles) + exts[i % 5];
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) {
                if (ftruncate(fd, off_t(i % 1000) * 1024) != 0)
                    break;
                ::close(fd);
            }
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_ListFolder(benchmark::State &state)
{
    const QString path = largeFolder();
    FileTypeCache types;
    FolderView view;
    for (auto _ : state) {
        view.fillFromFileSystem(path, types);
        benchmark::DoNotOptimize(view.rowCount());
    }
    state.counters["rows"] = view.rowCount();
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_SortFolder(benchmark::State &state)
{
    const QString path = largeFolder();
    FileTypeCache types;
    FolderView view;
    view.fillFromFileSystem(path, types);
    const auto order = ViewSortOrder(state.range(0));
    for (auto _ : state) {
        view.sort(order);
        view.sort(ViewSortOrder(int(order) ^ 1)); // the reverse, so each pass sorts for real
    }
    state.SetLabel("two sorts per iteration");
}
BENCHMARK(BM_SortFolder)->DenseRange(0, 6, 2)->Unit(benchmark::kMillisecond);

// A million entries in a few thousand folders, as a listing delivers them.
void BM_BuildArchiveModel(benchmark::State &state)
{
    const int entries = int(state.range(0));
    std::vector<QString> dirs;
    for (int d = 0; d < 3000; ++d)
        dirs.push_back(QStringLiteral("top%1/sub%2/leaf%3").arg(d % 10).arg(d % 100).arg(d));
    for (auto _ : state) {
        ArchiveModel model;
        for (int i = 0; i < entries; ++i) {
            const qint32 folder = model.FindOrAddFolder(dirs[size_t(i) % dirs.size()], {});
            model.addArchiveFile(folder, QStringLiteral("file%1.bin").arg(i), {}, i);
        }
        benchmark::DoNotOptimize(model.fileList().size());
    }
}
BENCHMARK(BM_BuildArchiveModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for `ls -l` of the folder, the listing a person would compare with.
double lsSeconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), path});
    ls.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

void printRatioToLs()
{
    const QString path = largeFolder();
    FileTypeCache types;
    FolderView view;
    std::vector<double> ours, reference;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        view.fillFromFileSystem(path, types);
        view.sort(ViewSortOrder::NameA);
        ours.push_back(double(timer.nsecsElapsed()) / 1e9);
        reference.push_back(lsSeconds(path));
    }
    const double a = medianOf(ours), b = medianOf(reference);
    std::printf("folder of %d files: view %.3f s, ls -l %.3f s, ratio to ls -l %.2f\n", kFiles, a,
                b, a / b);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatioToLs();
    return 0;
}
