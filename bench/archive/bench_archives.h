#pragma once

// Archives for the benchmarks: N small entries spread over a few thousand folders, made
// with 7zz once and kept in the work folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace bench {

constexpr int kFolders = 3000;

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Removes a tree of a million files in a minute or two, where QDir::removeRecursively
// takes hours: deepest entries first, links not followed.
inline void removeTree(const QString &path)
{
    // What cannot be removed stays; the walk goes on with the rest.
    const auto removeOne = [](const char *name, const struct stat *, int, FTW *) {
        ::remove(name);
        return 0;
    };
    nftw(QFile::encodeName(path).constData(), removeOne, 64, FTW_DEPTH | FTW_PHYS);
}

inline bool makeArchive(const QString &work, int entries, const QString &archive)
{
    if (QFileInfo::exists(archive))
        return true;
    const QString tree = work + QStringLiteral("/tree%1").arg(entries);
    removeTree(tree);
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
    removeTree(tree);
    return ok;
}

// The command line every archive benchmark takes: [work folder] [entry counts...]
// (defaults: /tmp/bc-bench 10000 100000). Creates the work folder and keeps the settings
// store inside it.
struct BenchArgs
{
    QString work;
    QList<int> sizes;
};

inline BenchArgs parseBenchArgs(QStringList args)
{
    BenchArgs result;
    result.work = args.isEmpty() ? QStringLiteral("/tmp/bc-bench") : args.takeFirst();
    for (const QString &a : args)
        result.sizes << a.toInt();
    if (result.sizes.isEmpty())
        result.sizes = {10000, 100000};
    QDir().mkpath(result.work);
    qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(result.work + QStringLiteral("/reg")));
    return result;
}

} // namespace bench
