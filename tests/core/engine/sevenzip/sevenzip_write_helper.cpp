// Writes a 7z archive slowly, so that a test can kill the process while the
// temporary file is half written. Usage: helper <archive> <folder-to-add>
#include "core/engine/sevenzip/archive_writer.h"
#include "core/engine/sevenzip/library.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace bc::sevenzip;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const Library &lib = Library::instance();
    if (!lib.isLoaded())
        return 3;
    UpdatePlan plan;
    plan.add.append({QString::fromLocal8Bit(argv[2]), QStringLiteral("big")});
    WriteOptions options;
    options.level = 9;
    bool announced = false;
    Callbacks callbacks;
    callbacks.progress = [&](std::uint64_t current, std::uint64_t) {
        if (!announced && current > 0) {
            std::puts("writing");
            std::fflush(stdout);
            announced = true;
        }
        QThread::msleep(20);
    };
    const Status status =
        writeArchive(lib, QString::fromLocal8Bit(argv[1]), *lib.formatByName(QStringLiteral("7z")),
                     plan, options, callbacks);
    return status.ok() ? 0 : 1;
}
