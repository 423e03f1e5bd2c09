/*
 * Opens the archive with the shared worker opener, counts every item into a summary, then has the
 * library decode all items in test mode and emits exactly one outcome. The stop flag is checked
 * after opening, before each item and after the test; any of these returns without an outcome
 * signal. The summary's time runs from before the open, so it covers opening, listing and testing.
 */
#include "core/engine/sevenzip/workers/library_test_thread.h"

#include "core/dialogs/library_summary.h"
#include "core/engine/sevenzip/worker_open.h"

#include <QElapsedTimer>

namespace bc {

LibraryTestThread::LibraryTestThread(const QString &archive, const std::optional<QString> &password,
                                     const QString &notArchiveText, QObject *parent)
    : QThread(parent), m_archive(archive), m_password(password), m_notArchiveText(notArchiveText)
{}

LibraryTestThread::~LibraryTestThread()
{
    // Destroying a running QThread aborts the process.
    stop();
    wait();
}

void LibraryTestThread::run()
{
    using namespace sevenzip;
    QElapsedTimer timer;
    timer.start();
    const WorkerArchive opened = openForWorker(m_archive, m_password, &m_stop,
                                               [this](std::uint64_t current, std::uint64_t total) {
                                                   emit progressChanged(current, total);
                                               });
    // A stop during opening ends silently even when the open also failed.
    if (m_stop)
        return;
    const InArchive *archive = opened.archive.get();
    if (!archive) {
        if (opened.needsPassword())
            emit passwordNeeded();
        else
            emit failed(opened.status.error == Error::LibraryMissing ? opened.status.message
                                                                     : m_notArchiveText);
        return;
    }
    // Set before withNamesEncoding reads the archive's page for the summary.
    opened.archive->setNameCodePage(m_nameCodePage);
    LibrarySummary summary;
    for (std::uint32_t i = 0; i < archive->itemCount(); ++i) {
        if (m_stop)
            return;
        const ItemInfo item = archive->item(i);
        summary.addItem(item.isDir, item.size, item.packedSize);
    }
    // Listing proves nothing about the data: every item is decoded and checked.
    const Status tested = opened.archive->test({}, *opened.callbacks);
    // A test the library reports as cancelled also ends silently, even if m_stop was never set.
    if (m_stop || tested.error == Error::Cancelled)
        return;
    // Checked before the general failure, so a wrong password makes the owner ask again instead of
    // reporting a broken archive.
    if (isPasswordError(tested.error)) {
        emit passwordNeeded();
        return;
    }
    if (!tested.ok()) {
        emit failed(tr("The archive %1 failed the test: %2").arg(m_archive, tested.message));
        return;
    }
    emit passed(withNamesEncoding(summaryPackInfo(summary, SummaryOperation::Test, timer.elapsed()),
                                  *archive));
}

} // namespace bc
