#include "core/engine/sevenzip/workers/library_list_thread.h"

#include "core/engine/engine_table.h"
#include "core/engine/sevenzip/worker_open.h"
#include "core/util/path_utils.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace bc {

namespace {
constexpr int kBatchesInFlight = 2;
} // namespace

QString nameOfNamelessStream(const QString &archivePath)
{
    const QString name = QFileInfo(archivePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

LibraryListThread::LibraryListThread(const QString &archive, const std::optional<QString> &password,
                                     QObject *parent)
    : QThread(parent), m_archive(archive), m_password(password), m_credits(kBatchesInFlight)
{}

LibraryListThread::~LibraryListThread()
{
    kill();
    wait();
}

void LibraryListThread::kill()
{
    m_cancel = true;
    // Wakes a thread waiting for room.
    m_credits.release();
}

void LibraryListThread::run()
{
    const Result result = listEntries();
    m_result = m_cancel ? Result::Cancelled : result;
}

bool LibraryListThread::waitForCredit()
{
    while (!m_cancel)
        if (m_credits.tryAcquire(1, 50))
            return !m_cancel;
    return false;
}

LibraryListThread::Result LibraryListThread::listEntries()
{
    using namespace sevenzip;
    const WorkerArchive opened = openForWorker(m_archive, m_password, &m_cancel);
    const InArchive *archive = opened.archive.get();
    if (!archive) {
        if (m_cancel)
            return Result::Cancelled;
        if (opened.noFormat)
            return Result::NoFormat;
        if (opened.needsPassword())
            return Result::NeedsPassword;
        if (opened.status.error == Error::LibraryMissing)
            m_message = opened.status.message;
        return Result::NotArchive;
    }
    opened.archive->setNameCodePage(m_nameCodePage);
    m_namesEncoding = {archive->hasLegacyNames(), archive->detectedNameCodePage(),
                       archive->nameCodePage()};
    const bool nameless = engine::hasNamelessStream(opened.signatureExt);
    // Entries go over in batches, and at least every few tenths of a second so a large
    // archive fills the window as it is read.
    constexpr qsizetype kBatchSize = 4096;
    constexpr qint64 kBatchMs = 200;
    ListEntryBatch batch;
    batch.reserve(kBatchSize);
    QElapsedTimer sinceSent;
    sinceSent.start();
    auto flush = [&] {
        if (batch.isEmpty() || !waitForCredit())
            return;
        emit entriesFound(batch);
        batch = ListEntryBatch();
        batch.reserve(kBatchSize);
        sinceSent.restart();
    };
    for (std::uint32_t i = 0; i < archive->itemCount() && !m_cancel; ++i) {
        const ItemInfo item = archive->item(i);
        console::ListEntry entry;
        if (!item.path.isEmpty() && item.has(ItemInfo::KnownPath))
            entry.path = item.path;
        else if (nameless)
            entry.path = nameOfNamelessStream(m_archive);
        else if (!item.extension().isEmpty())
            entry.path = QStringLiteral("(Extension)") + item.extension();
        else
            entry.path = QStringLiteral("(Auto)");
        entry.path = ExcludeOneTrailingBackslash(entry.path);
        entry.isFolder = item.isDir;
        entry.size = item.isDir ? 0 : qint64(item.size);
        if (item.modified.isValid())
            entry.date = item.modified.toLocalTime();
        batch.append(std::move(entry));
        if (batch.size() >= kBatchSize || sinceSent.elapsed() >= kBatchMs)
            flush();
    }
    flush();
    return Result::Listed;
}

} // namespace bc
