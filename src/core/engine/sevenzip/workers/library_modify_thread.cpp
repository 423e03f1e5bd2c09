#include "core/engine/sevenzip/workers/library_modify_thread.h"

#include "core/engine/sevenzip/archive_writer.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/nested_open.h"
#include "core/engine/sevenzip/worker_open.h"

#include <exception>

namespace bc {

LibraryModifyThread::LibraryModifyThread(LibraryModifyParams params, QObject *parent)
    : QThread(parent), m_params(std::move(params))
{}

LibraryModifyThread::~LibraryModifyThread()
{
    // Destroying a running QThread aborts the process.
    stop();
    wait();
}

QString LibraryModifyThread::archivePath(const QString &folder, const QString &name)
{
    QString path = name.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1String("/*")))
        path.chop(2);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString base = folder;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    while (base.startsWith(QLatin1Char('/')))
        base.remove(0, 1);
    return base.isEmpty() || path.isEmpty() ? path : base + QLatin1Char('/') + path;
}

void LibraryModifyThread::run()
{
    // Whatever goes wrong, the owner must hear the end and the user the reason.
    try {
        modify();
    } catch (const std::exception &e) {
        emit failed(tr("The archive was not written: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        emit failed(tr("The archive was not written: unexpected error."));
    }
}

void LibraryModifyThread::modify()
{
    using namespace sevenzip;
    const Library &library = Library::instance();
    if (!library.isLoaded()) {
        emit failed(library.errorMessage());
        return;
    }
    auto progress = [this](std::uint64_t current, std::uint64_t total) {
        emit progressChanged(current, total);
    };
    WorkerArchive opened = openForWorker(m_params.archive, m_params.password, &m_stop, progress);
    if (m_stop)
        return;
    if (!opened.archive) {
        if (opened.needsPassword())
            emit passwordNeeded();
        else
            emit failed(opened.status.error == Error::LibraryMissing ? opened.status.message
                                                                     : m_params.notArchiveText);
        return;
    }
    if (opened.archive->packedIn()) {
        emit failed(compressedTarWriteRefusal(*opened.archive));
        return;
    }
    // A wrong password would only show as a failed write of a solid block: it is checked
    // first, so that the user is asked again.
    if (m_params.password && !passwordFitsEncryptedItems(*opened.archive, *opened.callbacks)) {
        if (!m_stop)
            emit passwordNeeded();
        return;
    }
    const FormatInfo &format = opened.archive->format();
    const bool hiddenNames = opened.encryptedHeader;

    UpdatePlan plan;
    for (const QString &name : m_params.remove) {
        const QString path = archivePath(m_params.folder, name);
        // An empty name would stand for the whole archive.
        if (!path.isEmpty())
            plan.remove << path;
    }
    if (!m_params.oldName.isEmpty()) {
        const QString from = archivePath(m_params.folder, m_params.oldName);
        const QString to = archivePath(m_params.folder, m_params.newName);
        // A new name stays in the old one's folder.
        const QString newName = m_params.newName.trimmed();
        if (from.isEmpty() || newName.isEmpty() || newName.contains(u'/') ||
            newName.contains(u'\\')) {
            emit failed(tr("The archive was not written: the new name is not valid."));
            return;
        }
        plan.rename.append({from, to});
    }
    if (plan.remove.isEmpty() && plan.rename.isEmpty()) {
        emit modified();
        return;
    }

    Callbacks callbacks;
    callbacks.cancel = &m_stop;
    callbacks.askPassword = [] { return std::optional<QString>(); };
    callbacks.progress = progress;
    WriteOptions options;
    options.password = m_params.password;
    options.nameCodePage = m_params.nameCodePage;
    // Names that were hidden stay hidden.
    options.encryptHeaders =
        hiddenNames && m_params.password && writeCapabilities(format).headerEncryption;
    // The reading handle goes before the file it reads is replaced.
    opened.archive.reset();
    const Status status = writeArchive(library, m_params.archive, format, plan, options, callbacks,
                                       m_params.password);
    // A stop that came after the last step of the write is too late: the archive is new.
    if (status.ok()) {
        emit modified();
        return;
    }
    if (m_stop || status.error == Error::Cancelled)
        return;
    if (isPasswordError(status.error)) {
        emit passwordNeeded();
        return;
    }
    emit failed(tr("The archive was not written: %1").arg(status.message));
}

} // namespace bc
