#pragma once

// Runs the library add thread, records what it reports and reads the result back with
// Debian's 7zz.

#include "common/isolated_environment.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QtTest>
#include <functional>

namespace bc::test {

struct EntryRow
{
    QString name;
    bool isFolder = false;
    QDateTime date; // null: the thread takes the disk's
};

inline OwningList<ViewRow> selectionOf(const QList<EntryRow> &rows)
{
    OwningList<ViewRow> list;
    for (const EntryRow &row : rows) {
        auto entry = std::make_unique<ViewRow>();
        entry->name = row.name;
        entry->isFolder = row.isFolder;
        entry->date = row.date;
        list.push_back(std::move(entry));
    }
    return list;
}

// An add of `selection` (names inside `folder`) into the archive at `archivePath`.
inline LibraryAddParams addParams(const QString &type, const QList<EntryRow> &selection,
                                  const QString &folder, const QString &archivePath)
{
    LibraryAddParams p;
    p.type = type;
    p.folder = folder;
    p.archive = archivePath;
    p.selection = selectionOf(selection);
    return p;
}

struct AddRun
{
    LibraryAddThread::Outcome outcome = LibraryAddThread::Outcome::Failed;
    QString message;
    bool ended = false; // the thread ended in time
    int endCount = 0;   // addEnded signals: exactly one, whatever happened
    int progressCount = 0;
};

// Starts the thread, calls whileRunning on this thread with it (it may block until the
// thread reaches a point), waits for the end and records what the thread reported.
inline AddRun runAdd(LibraryAddParams params, std::shared_ptr<std::atomic<bool>> kill = {},
                     const std::function<void(const QThread *)> &whileRunning = {})
{
    if (!kill)
        kill = std::make_shared<std::atomic<bool>>(false);
    AddRun run;
    std::atomic<int> progress{0};
    LibraryAddThread thread(std::move(params), kill);
    // Direct: recorded on the thread itself, read here once it has finished.
    QObject::connect(
        &thread, &LibraryAddThread::progressChanged, &thread,
        [&progress](quint64, quint64) { ++progress; }, Qt::DirectConnection);
    QObject::connect(
        &thread, &LibraryAddThread::addEnded, &thread,
        [&run](LibraryAddThread::Outcome outcome, const QString &message) {
            run.outcome = outcome;
            run.message = message;
            ++run.endCount;
        },
        Qt::DirectConnection);
    thread.start();
    if (whileRunning)
        whileRunning(&thread);
    run.ended = thread.wait(QDeadlineTimer(120000));
    if (!run.ended)
        kill->store(true);
    run.progressCount = progress.load();
    return run;
}

// The item names of an archive as 7zz lists them, sorted; empty when it cannot list.
inline QStringList listedNames(const QString &archive, const QString &password = QString())
{
    const auto result = sevenzip::testing::run7zz(
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + password, archive});
    if (result.exitCode != 0)
        return {QStringLiteral("<7zz l failed>")};
    QStringList names;
    for (const auto &entry : sevenzip::testing::parseSltListing(result.output))
        names << entry.value(QStringLiteral("Path"));
    names.sort();
    return names;
}

// One item's "7zz l -slt" fields.
inline sevenzip::testing::ListedEntry listedItem(const QString &archive, const QString &name,
                                                 const QString &password = QString())
{
    const auto result = sevenzip::testing::run7zz(
        {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + password, archive});
    for (const auto &entry : sevenzip::testing::parseSltListing(result.output)) {
        if (entry.value(QStringLiteral("Path")) == name)
            return entry;
    }
    return {};
}

inline bool testedOk(const QString &archive, const QString &password = QString())
{
    return sevenzip::testing::run7zz(
               {QStringLiteral("t"), QStringLiteral("-p") + password, archive})
               .exitCode == 0;
}

// What lies in a folder besides the named files: a left-over temporary file shows here.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

inline bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace bc::test
