/*
 * Thread that test-opens an archive with the library and reports over messages. WM_TEST_PASSWORD
 * tells the test target whether a password is the problem (0) or not (1), error text goes to the
 * main target, and the item summary goes to the info target. WM_PROGRESS_DONE is posted to the
 * progress target every time run ends, and the object deletes itself once the thread finishes.
 */
#include "archive/test/info_jedi.h"

#include "app/util/archive_types.h"
#include "app/util/text_messages.h"
#include "archive/dialogs/library_summary.h"
#include "archive/dialogs/progress_scaling.h"
#include "archive/sevenzip/in_archive.h"
#include "archive/sevenzip/library.h"

#include <QElapsedTimer>

namespace bc {

using namespace platform;

TInfoJedi::TInfoJedi(const QString &archive, const std::optional<QString> &password,
                     const Targets &targets, std::shared_ptr<std::atomic<bool>> isKill,
                     const QString &notArchiveText)
    : m_archive(archive), m_password(password), m_targets(targets), m_kill(std::move(isKill)),
      m_notArchiveText(notArchiveText)
{
    // Self-deleting, so the object must not be touched after the thread has finished.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TInfoJedi::run()
{
    test();
    postMessage(m_targets.progress, WM_PROGRESS_DONE, 0, 0);
}

void TInfoJedi::test()
{
    using namespace sevenzip;
    QElapsedTimer timer;
    timer.start();
    const Library &library = Library::instance();
    if (!library.isLoaded()) {
        sendMessage(m_targets.test, WM_TEST_PASSWORD, 1, 0);
        SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0, library.errorMessage());
        return;
    }
    QString ext;
    // Besides filling ext, the result flags an encrypted header, which later turns a failed open
    // into a password case.
    const bool encryptedHeader = DetectArchiveType(m_archive, ext);
    const auto formats = library.findDecompressFormats(QStringLiteral("1") + ext);

    Callbacks callbacks;
    callbacks.cancel = m_kill.get();
    callbacks.askPassword = [] { return std::optional<QString>(); }; // the test form asks
    callbacks.progress = [this](std::uint64_t current, std::uint64_t total) {
        PostLibraryProgress(m_targets.progress, current, total);
    };
    // Starting as NotArchive means that when no format matches, the outcome is reported as not an
    // archive.
    Status status = Status::failure(Error::NotArchive, QString());
    std::unique_ptr<InArchive> archive;
    if (!formats.empty())
        archive = InArchive::open(library, m_archive, formats, callbacks, &status, m_password);
    // On a kill nothing is reported, though run still posts WM_PROGRESS_DONE.
    if (*m_kill)
        return;
    if (!archive) {
        if (status.error == Error::NeedPassword || status.error == Error::WrongPassword ||
            encryptedHeader) {
            sendMessage(m_targets.test, WM_TEST_PASSWORD, 0, 0);
        } else {
            sendMessage(m_targets.test, WM_TEST_PASSWORD, 1, 0);
            SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0, m_notArchiveText);
        }
        return;
    }
    LibrarySummary summary;
    // Only folder flags and sizes are summed, and no data is decoded. A kill stops the loop and no
    // summary is sent.
    for (std::uint32_t i = 0; i < archive->itemCount(); ++i) {
        if (*m_kill)
            return;
        const ItemInfo item = archive->item(i);
        summary.addItem(item.isDir, item.size, item.packedSize);
    }
    SendPackInfoFields(m_targets.info,
                       SummaryFields(summary, SummaryOperation::Test, timer.elapsed()));
}

} // namespace bc
