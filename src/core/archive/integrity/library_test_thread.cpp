/*
 * Runs one library integrity test on a worker thread. It opens the archive with progress
 * reporting, totals its items, decodes them all in test mode, and sends the summary on success.
 * test() returns false only when the test form was asked for a password (WM_TEST_PASSWORD 0).
 * run() then skips WM_PROGRESS_DONE, because the form owns the progress dialog from that point.
 * WM_TEST_PASSWORD 1 goes with a reported failure.
 */
#include "core/archive/integrity/info_jedi.h"

#include "core/archive/sevenzip/worker_open.h"
#include "core/dialogs/library_summary.h"
#include "core/dialogs/progress_scaling.h"
#include "core/util/text_messages.h"

#include <QElapsedTimer>

namespace bc {

using namespace platform;

TInfoJedi::TInfoJedi(const QString &archive, const std::optional<QString> &password,
                     const Targets &targets, std::shared_ptr<std::atomic<bool>> isKill,
                     const QString &notArchiveText)
    : m_archive(archive), m_password(password), m_targets(targets), m_kill(std::move(isKill)),
      m_notArchiveText(notArchiveText)
{
    // The object deletes itself when run() returns.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TInfoJedi::run()
{
    // After a password question the test form has closed the progress dialog and may
    // already show it again for the next run, which a late DONE would end.
    if (test())
        postMessage(m_targets.progress, WM_PROGRESS_DONE, 0, 0);
}

bool TInfoJedi::test()
{
    using namespace sevenzip;
    QElapsedTimer timer;
    timer.start();
    const WorkerArchive opened = openForWorker(
        m_archive, m_password, m_kill.get(), [this](std::uint64_t current, std::uint64_t total) {
            PostLibraryProgress(m_targets.progress, current, total);
        });
    // A cancel during opening still counts as an ended run, so WM_PROGRESS_DONE is posted.
    if (*m_kill)
        return true;
    const InArchive *archive = opened.archive.get();
    if (!archive) {
        if (opened.needsPassword()) {
            sendMessage(m_targets.test, WM_TEST_PASSWORD, 0, 0);
            return false;
        } else {
            // The form is told the run failed before the reason goes to the main window. The
            // reason is the library's message when the library is missing, otherwise the caller's
            // not-an-archive text.
            sendMessage(m_targets.test, WM_TEST_PASSWORD, 1, 0);
            SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0,
                                  opened.status.error == Error::LibraryMissing
                                      ? opened.status.message
                                      : m_notArchiveText);
        }
        return true;
    }
    LibrarySummary summary;
    for (std::uint32_t i = 0; i < archive->itemCount(); ++i) {
        // Checked per item, since listing a very large archive can take a while.
        if (*m_kill)
            return true;
        const ItemInfo item = archive->item(i);
        summary.addItem(item.isDir, item.size, item.packedSize);
    }
    // Listing proves nothing about the data: every item is decoded and checked.
    const Status tested = opened.archive->test({}, *opened.callbacks);
    // A cancel seen by the library is handled like the kill flag: no report and no summary.
    if (*m_kill || tested.error == Error::Cancelled)
        return true;
    // A wrong or missing key found while decoding asks the form again instead of reporting a
    // failure.
    if (isPasswordError(tested.error)) {
        sendMessage(m_targets.test, WM_TEST_PASSWORD, 0, 0);
        return false;
    }
    if (!tested.ok()) {
        sendMessage(m_targets.test, WM_TEST_PASSWORD, 1, 0);
        SendTextRecordMessage(
            m_targets.main, WM_SAY_TEXT, 0, 0,
            tr("The archive %1 failed the test: %2").arg(m_archive, tested.message));
        return true;
    }
    SendPackInfoFields(m_targets.info,
                       SummaryFields(summary, SummaryOperation::Test, timer.elapsed()));
    return true;
}

} // namespace bc
