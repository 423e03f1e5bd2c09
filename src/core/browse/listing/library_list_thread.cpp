/*
 * Lists an archive on a worker thread through the 7-Zip library and hands the entries to the main
 * window in batches by message, never touching the model. run brackets the listing with
 * busy-indicator messages and posts WM_LIST_DONE carrying the generation. The cancel flag is
 * checked between items and is also passed to the open. Items without a known path get a made-up
 * name, taken from the archive's file name for single-stream formats.
 */
#include "core/browse/listing/library_list_thread.h"

#include "core/archive/sevenzip/worker_open.h"
#include "core/browse/listing/list_entry_message.h"
#include "core/util/path_utils.h"
#include "core/util/text_messages.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace bc {

using namespace platform;

QString nameOfNamelessStream(const QString &archivePath)
{
    const QString name = QFileInfo(archivePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 is not treated as an extension start, so ".xz" stays ".xz".
    return dot > 0 ? name.left(dot) : name;
}

TListJediThread::TListJediThread(const QString &archive, MessageTarget *mainWindow,
                                 const std::optional<QString> &password,
                                 const QString &notArchiveText, WParam generation)
    : m_archive(archive), m_main(mainWindow), m_password(password),
      m_notArchiveText(notArchiveText), m_generation(generation)
{
    // The object deletes itself once finished, so its owner must not delete it or use it
    // afterwards.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TListJediThread::run()
{
    sendMessage(m_main, WM_BUSY_INDICATOR, 0, 0);
    const bool listed = listEntries();
    // LParam is 0 only when the listing returned true and was not cancelled. A password request
    // also returns true.
    postMessage(m_main, WM_LIST_DONE, m_generation, listed && !m_cancel ? 0 : 1);
    postMessage(m_main, WM_BUSY_INDICATOR, 1, 1);
}

bool TListJediThread::listEntries()
{
    using namespace sevenzip;
    const WorkerArchive opened = openForWorker(m_archive, m_password, &m_cancel);
    const InArchive *archive = opened.archive.get();
    if (!archive) {
        if (m_cancel || opened.noFormat)
            return false; // cancelled, or no format claims the file: back without a word
        if (opened.needsPassword()) {
            // The window asks and starts a new listing, or marks the failure.
            sendMessage(m_main, WM_NEED_PASSWORD, 0, 0);
            return true;
        }
        // A file that is no archive goes back to its folder rather than showing an
        // empty archive.
        SendTextRecordMessage(m_main, WM_SAY_TEXT, 0, 0,
                              opened.status.error == Error::LibraryMissing ? opened.status.message
                                                                           : m_notArchiveText);
        return false;
    }
    const QString &ext = opened.signatureExt;
    const bool singleStream = HasExtension(ext, QStringLiteral(".xz")) ||
                              HasExtension(ext, QStringLiteral(".bz2")) ||
                              HasExtension(ext, QStringLiteral(".gz"));
    // Entries go over in batches, and at least every few tenths of a second so a large
    // archive fills the window as it is read.
    constexpr size_t kBatchSize = 4096;
    constexpr qint64 kBatchMs = 200;
    ListEntryBatch batch;
    batch.items.reserve(kBatchSize);
    QElapsedTimer sinceSent;
    sinceSent.start();
    auto flush = [&] {
        if (batch.items.empty())
            return;
        // The batch goes to the window by address, so the window has to be done with it before
        // clear empties it.
        sendMessage(m_main, WM_LIST_BATCH, 0, reinterpret_cast<LParam>(&batch));
        batch.items.clear();
        sinceSent.restart();
    };
    for (std::uint32_t i = 0; i < archive->itemCount() && !m_cancel; ++i) {
        const ItemInfo item = archive->item(i);
        ListEntryMessage entry;
        // A stream with no stored name takes the archive's name. Any other item without a path is
        // named by its extension, or "(Auto)" when it has none.
        if (!item.path.isEmpty() && item.has(ItemInfo::KnownPath))
            entry.path = item.path;
        else if (singleStream)
            entry.path = nameOfNamelessStream(m_archive);
        else if (!item.extension().isEmpty())
            entry.path = QStringLiteral("(Extension)") + item.extension();
        else
            entry.path = QStringLiteral("(Auto)");
        entry.path = ExcludeOneTrailingBackslash(entry.path);
        // Folders get size 0, and the date stays invalid when the item has none.
        entry.size = item.isDir ? 0 : qint64(item.size);
        if (item.modified.isValid())
            entry.date = item.modified.toLocalTime();
        batch.items.push_back({item.isDir, std::move(entry)});
        if (batch.items.size() >= kBatchSize || sinceSent.elapsed() >= kBatchMs)
            flush();
    }
    flush();
    return true;
}

} // namespace bc
