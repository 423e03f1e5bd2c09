// Hashing a file of the largest size a scan accepts, against the system's md5sum and
// sha256sum on the same file.
#include "core/vscan/file_hashes.h"
#include "core/vscan/scan_state.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes the sample once per process: kScanSizeLimit bytes, rounded up to whole 1 MiB blocks, in a
// temporary folder that lasts until exit.
const QString &sampleFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("sample.bin"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the sample file");
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        // A fixed seed, so every run hashes the same bytes.
        QRandomGenerator rng(42);
        for (qint64 written = 0; written < bc::vscan::kScanSizeLimit; written += block.size()) {
            // fillRange writes 32-bit words, so size/4 words fill the whole block.
            rng.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block);
        }
        return p;
    }();
    return path;
}

// Hashes the sample with the given choice on each iteration; a failed hash marks the benchmark
// with an error instead of timing it.
void hashWith(benchmark::State &state, bc::vscan::HashChoice choice)
{
    // Called before the loop, so writing the sample on first use is not timed.
    const QString path = sampleFile();
    for (auto _ : state) {
        const auto h = bc::vscan::hashFile(path, choice);
        if (!h)
            state.SkipWithError("hashing failed");
        benchmark::DoNotOptimize(h);
    }
    // Counts kScanSizeLimit bytes per iteration, so the reported throughput compares directly with
    // the tool runs.
    state.SetBytesProcessed(state.iterations() * bc::vscan::kScanSizeLimit);
}

// Runs the tool as a child process on each iteration, so process start-up is part of every timing.
void runTool(benchmark::State &state, const char *tool)
{
    const QString path = sampleFile();
    for (auto _ : state) {
        QProcess p;
        p.start(QString::fromLatin1(tool), {path});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("the tool failed");
    }
    state.SetBytesProcessed(state.iterations() * bc::vscan::kScanSizeLimit);
}

void BM_Md5AndSha256OnePass(benchmark::State &s)
{
    // The flags differ only in which of the first and third are set, matching the two single-hash
    // runs below.
    hashWith(s, {true, false, true, false});
}
void BM_Md5(benchmark::State &s)
{
    hashWith(s, {true, false, false, false});
}
void BM_Sha256(benchmark::State &s)
{
    hashWith(s, {false, false, true, false});
}
void BM_md5sum(benchmark::State &s)
{
    runTool(s, "md5sum");
}
void BM_sha256sum(benchmark::State &s)
{
    runTool(s, "sha256sum");
}

} // namespace

// Real time, because the tools' work happens in child processes and never shows in this process's
// CPU time.
BENCHMARK(BM_Md5AndSha256OnePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_md5sum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
