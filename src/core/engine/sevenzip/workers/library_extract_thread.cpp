#include "core/engine/sevenzip/workers/library_extract_thread.h"

#include "core/dialogs/library_summary.h"
#include "core/dialogs/pack_info_fields.h"
#include "core/engine/sevenzip/extract_callback.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/prop_variant.h"
#include "core/engine/sevenzip/worker_open.h"

#include <QElapsedTimer>
#include <algorithm>

namespace bc {

namespace {

QString unpackedTotalText(const LibrarySummary &summary)
{
    const QList<PackInfoField> fields = summaryFields(summary, SummaryOperation::Extract, 0);
    for (const PackInfoField &field : fields) {
        if (field.selector == PackInfoSelector::OutSize)
            return field.text;
    }
    return {};
}

// What the summary and the password check need of an item, and nothing more: the rest is
// read once, when the item is written.
struct ItemSize
{
    bool isDir = false;
    bool encrypted = false;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
};

ItemSize itemSize(const sevenzip::InArchive &archive, std::uint32_t index)
{
    using namespace sevenzip;
    ItemSize result;
    IInArchive *raw = archive.raw();
    PropVariant v(archive.library());
    const auto get = [&](PROPID id) {
        v.clear();
        return raw->GetProperty(index, id, v.get()) == S_OK && !v.isEmpty();
    };
    if (get(kpidIsDir))
        result.isDir = v.toBool().value_or(false);
    else if (get(kpidAttrib))
        result.isDir = (v.toUInt64().value_or(0) & kAttribDirectory) != 0;
    if (get(kpidSize))
        result.size = v.toUInt64().value_or(0);
    if (get(kpidPackSize))
        result.packedSize = v.toUInt64().value_or(0);
    if (get(kpidEncrypted))
        result.encrypted = v.toBool().value_or(false);
    return result;
}

// Names the item being written for the progress window. The library reports bytes only;
// items are written in index order, so the bytes done tell which item is at work. At
// most a few names a second leave the thread.
class CurrentItem
{
public:
    void add(std::uint32_t index, std::uint64_t size)
    {
        m_total += size;
        m_ends.push_back(m_total);
        m_indices.push_back(index);
    }
    // The index of the item at `done` bytes when it is another one than last time and
    // enough time has passed; nullopt otherwise.
    std::optional<std::uint32_t> changedAt(std::uint64_t done)
    {
        if (m_indices.empty() || (m_timer.isValid() && m_timer.elapsed() < kIntervalMs))
            return std::nullopt;
        const auto it = std::upper_bound(m_ends.begin(), m_ends.end(), done);
        const std::size_t at =
            std::min<std::size_t>(std::size_t(it - m_ends.begin()), m_indices.size() - 1);
        if (at == m_shown)
            return std::nullopt;
        m_shown = at;
        m_timer.start();
        return m_indices[at];
    }

private:
    static constexpr qint64 kIntervalMs = 100;
    std::vector<std::uint64_t> m_ends;
    std::vector<std::uint32_t> m_indices;
    std::uint64_t m_total = 0;
    std::size_t m_shown = std::size_t(-1);
    QElapsedTimer m_timer;
};

} // namespace

LibraryExtractThread::LibraryExtractThread(const QString &archive,
                                           const std::optional<QString> &password,
                                           const QStringList &selection, const QString &folder,
                                           const Texts &texts, QObject *parent)
    : QThread(parent), m_archive(archive), m_password(password), m_selection(selection),
      m_folder(folder), m_texts(texts)
{}

LibraryExtractThread::~LibraryExtractThread()
{
    // Destroying a running QThread aborts the process.
    stop();
    wait();
}

QStringList LibraryExtractThread::selectionPaths(const QStringList &selection)
{
    QStringList paths;
    for (QString path : selection) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.endsWith(QLatin1String("/*")))
            path.chop(2);
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

void LibraryExtractThread::run()
{
    using namespace sevenzip;
    QElapsedTimer timer;
    timer.start();
    WorkerArchive opened = openForWorker(m_archive, m_password, &m_stop,
                                         [this](std::uint64_t current, std::uint64_t total) {
                                             emit progressChanged(current, total);
                                         });
    if (opened.status.error == Error::LibraryMissing) {
        emit failed(opened.status.message);
        return;
    }
    if (m_stop)
        return;
    InArchive *archive = opened.archive.get();
    if (!archive) {
        if (opened.needsPassword())
            emit passwordNeeded();
        else
            emit failed(m_texts.notArchive);
        return;
    }

    archive->setNameCodePage(m_nameCodePage);
    std::vector<std::uint32_t> indices;
    if (!m_selection.isEmpty()) {
        indices = archive->indicesOf(selectionPaths(m_selection));
        // An empty list would mean the whole archive.
        if (indices.empty()) {
            emit failed(m_texts.failed);
            return;
        }
    } else {
        for (std::uint32_t i = 0; i < archive->itemCount(); ++i)
            indices.push_back(i);
    }
    LibrarySummary summary;
    CurrentItem current;
    bool encrypted = false;
    // Kept for the writing, which then reads only what it needs besides.
    std::vector<std::optional<ItemKind>> kinds(indices.empty() ? 0 : indices.back() + 1);
    for (const std::uint32_t index : indices) {
        const ItemSize item = itemSize(*archive, index);
        summary.addItem(item.isDir, item.size, item.packedSize);
        encrypted = encrypted || (!item.isDir && item.encrypted);
        if (!item.isDir)
            current.add(index, item.size);
        kinds[index] = ItemKind{item.isDir, item.encrypted};
    }
    emit selectionSized(unpackedTotalText(summary));
    // Asked before anything is written.
    if (encrypted && !m_password) {
        emit passwordNeeded();
        return;
    }

    // Each signal wakes the window's thread: a few dozen a second are plenty, and with
    // many small files the library reports far more often. The first bytes and the end
    // are always told.
    QElapsedTimer shown;
    std::uint64_t shownDone = 0;
    opened.callbacks->progress = [this, archive, &current, &shown,
                                  &shownDone](std::uint64_t done, std::uint64_t total) {
        constexpr qint64 kProgressIntervalMs = 40;
        const bool due = !shown.isValid() || (total > 0 && done >= total) ||
                         (shownDone == 0 && done > 0) || shown.elapsed() >= kProgressIntervalMs;
        if (!due)
            return;
        shown.start();
        shownDone = done;
        emit progressChanged(done, total);
        if (const std::optional<std::uint32_t> index = current.changedAt(done))
            emit fileChanged(archive->itemPath(*index));
    };
    PasswordState password(archive->password());
    auto callback = makeCom<ExtractCallback>(*archive, password, *opened.callbacks);
    callback->setItemKinds(std::move(kinds));
    Status status = m_conflictFolder.isEmpty()
                        ? callback->prepareFolder(m_folder)
                        : callback->prepareDirect(m_folder, m_conflictFolder, m_replaceFiles);
    if (status.ok()) {
        const HRESULT hr = archive->raw()->Extract(indices.data(), std::uint32_t(indices.size()), 0,
                                                   callback.get());
        status = callback->finish(hr);
    }
    // A wrong key often shows as broken data.
    const bool wantsPassword =
        isPasswordError(status.error) || (encrypted && status.error == Error::Damaged);
    // Every item that decoded is whole and written, the broken ones are not: the sound
    // part is the user's, as a console 7-Zip leaves it, and the failure is told.
    const bool partial =
        !wantsPassword && (status.error == Error::Damaged || status.error == Error::Unsupported);
    if (m_stop || !(status.ok() || partial)) {
        callback->discardWritten();
        if (m_stop)
            return;
    } else {
        status.warnings << callback->commitReplacements();
    }
    if (wantsPassword) {
        emit passwordNeeded();
        return;
    }
    if (partial) {
        if (!status.warnings.isEmpty())
            emit skipped(m_texts.skipped + QLatin1Char(' ') +
                         status.warnings.join(QLatin1Char(' ')));
        emit damaged(m_texts.failed + QLatin1Char(' ') + status.message);
        emit extracted(summaryPackInfo(summary, SummaryOperation::Extract, timer.elapsed()));
        return;
    }
    if (!status.ok()) {
        emit failed(m_texts.failed + QLatin1Char(' ') + status.message);
        return;
    }
    // The rest is kept, but the user learns that it is not the whole selection.
    if (!status.warnings.isEmpty())
        emit skipped(m_texts.skipped + QLatin1Char(' ') + status.warnings.join(QLatin1Char(' ')));
    emit extracted(withNamesEncoding(
        summaryPackInfo(summary, SummaryOperation::Extract, timer.elapsed()), *archive));
}

} // namespace bc
