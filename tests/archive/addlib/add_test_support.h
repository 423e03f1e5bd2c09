#pragma once

// Runs the library add thread against recording message targets and reads the result back
// with Debian's 7zz.

#include "../../common/isolated_environment.h"
#include "core/archive/addlib/add_jedi.h"
#include "core/util/text_messages.h"
#include "sevenzip_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace bc::test {

class Recorder : public platform::MessageTarget
{
public:
    qintptr handleMessage(quint32 msg, platform::WParam, platform::LParam lParam) override
    {
        messages << msg;
        if (msg == platform::WM_SAY_TEXT)
            texts << TextOfRecord(reinterpret_cast<const platform::TTextMessage *>(lParam));
        return 0;
    }
    int count(quint32 msg) const { return int(messages.count(msg)); }
    void clear()
    {
        messages.clear();
        texts.clear();
    }

    QList<quint32> messages;
    QStringList texts;
};

struct EntryRow
{
    QString name;
    bool isFolder = false;
    QDateTime date; // null: the thread takes the disk's
};

inline OwningList<TFilesFlat> selectionOf(const QList<EntryRow> &rows)
{
    OwningList<TFilesFlat> list;
    for (const EntryRow &row : rows) {
        auto entry = std::make_unique<TFilesFlat>();
        entry->Name = row.name;
        entry->isFolder = row.isFolder;
        entry->date = row.date;
        list.push_back(std::move(entry));
    }
    return list;
}

// An add of `selection` (names inside `folder`) into the archive at `archivePath`.
inline AddJediParams addParams(const QString &type, const QList<EntryRow> &selection,
                               const QString &folder, const QString &archivePath)
{
    AddJediParams p;
    p.type = type;
    p.folder = folder;
    p.archive = archivePath;
    p.selection = selectionOf(selection);
    return p;
}

struct AddRun
{
    TAddJediThread::Outcome outcome = TAddJediThread::Outcome::Failed;
    QString message;
    bool ended = false;
};

// Starts the thread, calls whileRunning on this thread with it (it may block until the
// thread reaches a point; no event is handled meanwhile, so the thread object stays), waits
// for the end and delivers the posted messages.
inline AddRun runAdd(AddJediParams params, Recorder &progress, Recorder &main,
                     std::shared_ptr<std::atomic<bool>> kill = {},
                     const std::function<void(const QThread *)> &whileRunning = {})
{
    progress.clear();
    main.clear();
    if (!kill)
        kill = std::make_shared<std::atomic<bool>>(false);
    AddRun run;
    auto *thread = new TAddJediThread(std::move(params), {&progress, &main}, kill);
    QObject::connect(
        thread, &TAddJediThread::addEnded, thread,
        [&run](TAddJediThread::Outcome outcome, const QString &message) {
            run.outcome = outcome;
            run.message = message;
            run.ended = true;
        },
        Qt::DirectConnection);
    QSignalSpy finished(thread, &QThread::finished);
    thread->start();
    if (whileRunning)
        whileRunning(thread);
    if (!finished.wait(120000))
        run.ended = false;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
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
