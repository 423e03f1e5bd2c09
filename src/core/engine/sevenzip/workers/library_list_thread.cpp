#include "core/engine/sevenzip/workers/library_list_thread.h"

#include "core/engine/engine_table.h"
#include "core/engine/sevenzip/prop_variant.h"
#include "core/engine/sevenzip/worker_open.h"
#include "core/util/path_utils.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace bc {

namespace {

// Batches the window has not stored yet, at most: enough that reading never waits for the
// window while it stores one, few enough that a huge archive is not held twice in memory.
constexpr int kBatchesInFlight = 8;

// Reads what the grid shows of an item: path, folder flag, size and time, four calls into
// the library instead of the dozen item() makes. False when the item needs item()'s care:
// a name without a stored path or a folder flag it does not report.
bool readShownFields(const sevenzip::InArchive &archive, std::uint32_t index,
                     sevenzip::PropVariant &value, console::ListEntry &entry)
{
    using namespace sevenzip;
    IInArchive *raw = archive.raw();
    auto get = [&](PROPID id) {
        value.clear();
        return raw->GetProperty(index, id, value.get()) == S_OK && !value.isEmpty();
    };
    if (!get(kpidIsDir))
        return false;
    const std::optional<bool> isFolder = value.toBool();
    if (!isFolder || !get(kpidPath))
        return false;
    std::optional<QString> path = value.toString();
    if (!path || path->isEmpty())
        return false;
    entry.path = std::move(*path);
    entry.isFolder = *isFolder;
    entry.size = !entry.isFolder && get(kpidSize) ? qint64(value.toUInt64().value_or(0)) : 0;
    // Kept in UTC: the grid converts the rows it paints.
    entry.date = get(kpidMTime) ? value.toDateTime().value_or(QDateTime()) : QDateTime();
    return true;
}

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
    // kill() sets the flag before it adds a credit, so a cancel is seen here or wakes the
    // wait; the credit is used up once, so a second wait must not start after a cancel.
    if (m_cancel)
        return false;
    m_credits.acquire();
    return !m_cancel;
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
    // Names in a legacy code page are decoded by item() alone.
    const bool plainNames = !archive->hasLegacyNames();
    PropVariant value(archive->library());
    for (std::uint32_t i = 0; i < archive->itemCount() && !m_cancel; ++i) {
        console::ListEntry entry;
        if (!plainNames || !readShownFields(*archive, i, value, entry)) {
            const ItemInfo item = archive->item(i);
            if (!item.path.isEmpty() && item.has(ItemInfo::KnownPath))
                entry.path = item.path;
            else if (nameless)
                entry.path = nameOfNamelessStream(m_archive);
            else if (!item.extension().isEmpty())
                entry.path = QStringLiteral("(Extension)") + item.extension();
            else
                entry.path = QStringLiteral("(Auto)");
            entry.isFolder = item.isDir;
            entry.size = item.isDir ? 0 : qint64(item.size);
            entry.date = item.modified;
        }
        entry.path = excludeOneTrailingBackslash(entry.path);
        batch.append(std::move(entry));
        // The clock is read every few hundred entries only.
        if (batch.size() >= kBatchSize ||
            (batch.size() % 256 == 0 && sinceSent.elapsed() >= kBatchMs))
            flush();
    }
    flush();
    m_damaged = archive->isDamaged();
    return Result::Listed;
}

} // namespace bc
