/*
 * Implements the library runs for listing, testing, extracting and adding. Each run starts one
 * worker thread, connects its signals back to the run, and turns its outcome into complete, fail,
 * needPassword or notices. end is called once the thread has finished and been waited on.
 * stopWorkers only signals the thread, while destructors stop it and wait, so no thread outlives
 * its run.
 */
#include "core/engine/sevenzip/sevenzip_runs.h"

#include "core/dialogs/progress_scaling.h"
#include "core/engine/add/add_request.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"
#include "core/engine/sevenzip/workers/library_extract_thread.h"
#include "core/engine/sevenzip/workers/library_list_thread.h"
#include "core/engine/sevenzip/workers/library_test_thread.h"
#include "core/settings/strings.h"
#include "core/util/path_utils.h"

#include <QCoreApplication>

namespace bc::engine {

namespace {

// An empty password string means none was given.
std::optional<QString> given(const QString &password)
{
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

} // namespace

// Library counts are 64-bit and go through scaleLibraryProgress before the run emits them.
void emitScaledProgress(BackendRun &run, quint64 done, quint64 total)
{
    const ScaledProgress scaled = scaleLibraryProgress(done, total);
    emit run.progressChanged(scaled.position, scaled.maximum);
}

// ---- List

SevenZipListRun::SevenZipListRun(QString archive, QString password, NameCodePage nameCodePage)
    : m_archive(std::move(archive)), m_password(std::move(password)), m_nameCodePage(nameCodePage)
{}

SevenZipListRun::~SevenZipListRun()
{
    m_thread.reset(); // stops the listing and waits
}

void SevenZipListRun::doStart()
{
    // A new listing thread is made on each start; the code page is set before start() so it is in
    // place when the thread runs.
    m_thread = std::make_unique<LibraryListThread>(m_archive, given(m_password));
    m_thread->setNameCodePage(m_nameCodePage);
    connect(m_thread.get(), &LibraryListThread::entriesFound, this, &SevenZipListRun::onBatch);
    connect(m_thread.get(), &QThread::finished, this, &SevenZipListRun::onFinished);
    emit busy();
    emit engineStarting();
    m_thread->start();
}

void SevenZipListRun::stopWorkers()
{
    // Listing uses kill rather than stop; batches already queued are then dropped by onBatch.
    if (m_thread)
        m_thread->kill();
}

void SevenZipListRun::onBatch(const ListEntryBatch &batch)
{
    // Batches still queued when the listing was given up are dropped.
    if (isStopping())
        return;
    emit entriesFound(batch);
    // Tells the thread this batch has been passed on.
    m_thread->batchTaken();
}

void SevenZipListRun::onFinished()
{
    // Waits for the thread to return fully before its result and other state are read.
    m_thread->wait();
    switch (m_thread->result()) {
    case LibraryListThread::Result::Listed:
        emit namesEncodingFound(m_thread->namesEncoding());
        // The entries before the break stay listed; the user learns why others are missing.
        if (m_thread->listedDamaged())
            emit notice(QCoreApplication::translate("bc::sevenzip::InArchive",
                                                    "The archive %1 is damaged or incomplete.")
                            .arg(m_archive));
        complete();
        break;
    // A cancelled listing neither completes nor fails; end() below still runs.
    case LibraryListThread::Result::Cancelled:
        break;
    case LibraryListThread::Result::NoFormat:
        // No format claims the file: the window goes back without a word.
        fail(QString(), FailureDisplay::Told);
        break;
    case LibraryListThread::Result::NeedsPassword:
        needPassword();
        break;
    case LibraryListThread::Result::NotArchive: {
        const QString message = m_thread->message();
        // The thread's own message wins; the generic no-archive text covers an empty one.
        fail(message.isEmpty() ? strings().strlFileNoArchive : message, FailureDisplay::Notice);
        break;
    }
    }
    // Every result reaches end(), once per finished thread.
    end();
}

// ---- Test

SevenZipTestRun::SevenZipTestRun(TestOrder order) : m_order(std::move(order)) {}

// Stops the thread and waits, so it never runs past the run that owns it.
SevenZipTestRun::~SevenZipTestRun()
{
    if (m_thread) {
        m_thread->stop();
        m_thread->wait();
    }
}

void SevenZipTestRun::doStart()
{
    // The thread gets the full path joined from folder and name, and the no-archive text from the
    // settings strings.
    m_thread =
        std::make_unique<LibraryTestThread>(joinPath(folderPathText(m_order.folder), m_order.name),
                                            given(m_order.password), strings().strlFileNoArchive);
    m_thread->setNameCodePage(m_order.nameCodePage);
    LibraryTestThread *thread = m_thread.get();
    connect(thread, &LibraryTestThread::progressChanged, this,
            [this](quint64 done, quint64 total) { emitScaledProgress(*this, done, total); });
    connect(thread, &LibraryTestThread::passwordNeeded, this, [this] { needPassword(); });
    connect(thread, &LibraryTestThread::failed, this,
            [this](const QString &text) { fail(text, FailureDisplay::Notice); });
    connect(thread, &LibraryTestThread::passed, this,
            [this](const console::OperationSummary &summary) {
                setSummary(summary);
                complete();
            });
    // Everything the thread emitted has arrived: finished was queued after it.
    connect(thread, &QThread::finished, this, [this] {
        m_thread->wait();
        end();
    });
    emit engineStarting();
    thread->start();
}

void SevenZipTestRun::stopWorkers()
{
    if (m_thread)
        m_thread->stop();
}

// ---- Extract

SevenZipExtractRun::SevenZipExtractRun(ExtractOrder order) : m_order(std::move(order)) {}

SevenZipExtractRun::~SevenZipExtractRun()
{
    if (m_thread) {
        m_thread->stop();
        m_thread->wait();
    }
}

void SevenZipExtractRun::doStart()
{
    // The texts keep the extraction's context, where their translations are.
    const LibraryExtractThread::Texts texts{
        strings().strlFileNoArchive,
        QCoreApplication::translate("bc::engine::ExtractJob", "Extraction failed:"),
        QCoreApplication::translate("bc::engine::ExtractJob", "Some entries were not extracted:")};
    m_thread = std::make_unique<LibraryExtractThread>(m_order.archive, given(m_order.password),
                                                      m_order.selection, m_order.folder, texts);
    m_thread->setNameCodePage(m_order.nameCodePage);
    LibraryExtractThread *thread = m_thread.get();
    // Where conflicting files go and whether existing ones are replaced are set before the thread
    // starts.
    thread->setConflictFolder(m_order.conflictFolder, m_order.replaceFiles);
    connect(thread, &LibraryExtractThread::progressChanged, this,
            [this](quint64 done, quint64 total) { emitScaledProgress(*this, done, total); });
    connect(thread, &LibraryExtractThread::selectionSized, this, [this](const QString &text) {
        // The selection's size is reported only when the order asks for it to be shown.
        if (m_order.selectionSizeShown)
            emit sizeChanged(text);
    });
    connect(thread, &LibraryExtractThread::fileChanged, this, &BackendRun::fileChanged);
    connect(thread, &LibraryExtractThread::passwordNeeded, this, [this] { needPassword(); });
    // The sound items are written and the run completes; the job tells the rest.
    connect(thread, &LibraryExtractThread::damaged, this, &BackendRun::warning);
    connect(thread, &LibraryExtractThread::failed, this,
            [this](const QString &text) { fail(text, FailureDisplay::Notice); });
    // The rest is kept, but the user learns that it is not the whole selection.
    connect(thread, &LibraryExtractThread::skipped, this, &BackendRun::notice);
    connect(thread, &LibraryExtractThread::extracted, this,
            [this](const console::OperationSummary &summary) {
                setSummary(summary);
                complete();
            });
    // As with the test run, finished comes after every other signal, so end() is last.
    connect(thread, &QThread::finished, this, [this] {
        m_thread->wait();
        end();
    });
    emit engineStarting();
    thread->start();
}

void SevenZipExtractRun::stopWorkers()
{
    if (m_thread)
        m_thread->stop();
}

// ---- Add

namespace {

// Copies the request into the add thread's parameters; the type is trimmed for the thread.
LibraryAddParams addParams(const AddRequest &request, const QString &password)
{
    LibraryAddParams params;
    params.type = request.type.trimmed();
    params.folder = request.folder;
    params.innerFolder = request.innerFolder;
    params.archive = request.archive;
    params.compressionIndex = request.compressionIndex;
    params.mode = request.mode;
    params.password = password;
    params.encryptionIndex = request.encryptionIndex;
    params.encryptFileNames = request.encryptFileNames;
    // "tar" gets files only; the comparison is exact, as the list shows it.
    params.selection = request.type == QLatin1String("tar")
                           ? expandFoldersToFiles(request.selection, request.folder)
                           : copyOwningList(request.selection);
    return params;
}

} // namespace

// The thread is built here rather than in doStart and shares m_kill, a flag both sides can see;
// doStart clears the flag before starting.
SevenZipAddRun::SevenZipAddRun(const AddRequest &request, QString password)
    : m_kill(std::make_shared<std::atomic<bool>>(false))
{
    m_thread = std::make_unique<LibraryAddThread>(addParams(request, password), m_kill);
}

SevenZipAddRun::~SevenZipAddRun()
{
    // Raising the flag first lets the thread end before the reset waits on it.
    m_kill->store(true);
    m_thread.reset(); // waits for the thread
}

void SevenZipAddRun::doStart()
{
    m_kill->store(false);
    // Queued connections make these lambdas run on the run's thread, not the worker's.
    connect(
        m_thread.get(), &LibraryAddThread::progressChanged, this,
        [this](quint64 done, quint64 total) { emitScaledProgress(*this, done, total); },
        Qt::QueuedConnection);
    connect(
        m_thread.get(), &LibraryAddThread::addEnded, this,
        [this](LibraryAddThread::Outcome outcome, const QString &message) {
            // The end is the thread's last act; once it has returned nothing of it
            // writes.
            m_thread->wait();
            // A Stopped outcome is neither success nor failure: it only ends the run.
            if (outcome == LibraryAddThread::Outcome::Written)
                complete();
            else if (outcome != LibraryAddThread::Outcome::Stopped)
                fail(message, FailureDisplay::Notice);
            end();
        },
        Qt::QueuedConnection);
    emit engineStarting();
    m_thread->start();
}

void SevenZipAddRun::stopWorkers()
{
    // Only raises the shared flag; the thread reports its own end through addEnded.
    m_kill->store(true);
}

} // namespace bc::engine
