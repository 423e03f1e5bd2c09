// Building and sorting the view of a large folder, and building the model of an
// archive with a million entries.
#include "core/browse/archive_model.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
