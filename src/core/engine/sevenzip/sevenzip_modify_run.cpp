/*
 * Runs a library delete or rename. The order's fields are copied into LibraryModifyParams, and a
 * LibraryModifyThread does the writing. Its signals become the run's progress, password request,
 * notice failure or completion.
 */
#include "core/engine/sevenzip/sevenzip_modify_run.h"

#include "core/engine/sevenzip/sevenzip_runs.h"
#include "core/engine/sevenzip/workers/library_modify_thread.h"
#include "core/settings/strings.h"

namespace bc::engine {

// The rename fields stay empty here, as the delete list does in the rename constructor.
SevenZipModifyRun::SevenZipModifyRun(const DeleteOrder &order)
    : m_archive(order.archive), m_password(order.password), m_folder(order.folder),
      m_remove(order.names), m_nameCodePage(order.nameCodePage)
{}

SevenZipModifyRun::SevenZipModifyRun(const RenameOrder &order)
    : m_archive(order.archive), m_password(order.password), m_folder(order.folder),
      m_oldName(order.oldName), m_newName(order.newName), m_nameCodePage(order.nameCodePage)
{}

SevenZipModifyRun::~SevenZipModifyRun()
{
    m_thread.reset(); // stops the write and waits; the archive stays as it was
}

void SevenZipModifyRun::doStart()
{
    LibraryModifyParams params;
    params.archive = m_archive;
    // An empty password is passed as none.
    params.password = m_password.isEmpty() ? std::nullopt : std::optional<QString>(m_password);
    params.folder = m_folder;
    params.remove = m_remove;
    params.oldName = m_oldName;
    params.newName = m_newName;
    params.nameCodePage = m_nameCodePage;
    params.notArchiveText = strings().strlFileNoArchive;
    m_thread = std::make_unique<LibraryModifyThread>(std::move(params));
    LibraryModifyThread *thread = m_thread.get();
    connect(thread, &LibraryModifyThread::progressChanged, this,
            [this](quint64 done, quint64 total) { emitScaledProgress(*this, done, total); });
    connect(thread, &LibraryModifyThread::passwordNeeded, this, [this] { needPassword(); });
    connect(thread, &LibraryModifyThread::failed, this,
            [this](const QString &text) { fail(text, FailureDisplay::Notice); });
    connect(thread, &LibraryModifyThread::modified, this, [this] { complete(); });
    // finished is delivered after the thread's other queued signals, so end() comes last; wait()
    // makes sure the thread has fully returned.
    connect(thread, &QThread::finished, this, [this] {
        m_thread->wait();
        end();
    });
    emit busy();
    emit engineStarting();
    thread->start();
}

// Only asks the thread to stop; the end still arrives through finished.
void SevenZipModifyRun::stopWorkers()
{
    if (m_thread)
        m_thread->stop();
}

} // namespace bc::engine
