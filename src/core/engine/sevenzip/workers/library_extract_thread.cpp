#include "core/engine/sevenzip/workers/library_extract_thread.h"

#include "core/dialogs/library_summary.h"
#include "core/dialogs/pack_info_fields.h"
#include "core/engine/sevenzip/worker_open.h"

#include <QElapsedTimer>

namespace bc {

namespace {

QString unpackedTotalText(const LibrarySummary &summary)
{
    const QList<PackInfoField> fields = SummaryFields(summary, SummaryOperation::Extract, 0);
    for (const PackInfoField &field : fields) {
        if (field.selector == PackInfoSelector::OutSize)
            return field.text;
    }
    return {};
}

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
    const WorkerArchive opened = openForWorker(m_archive, m_password, &m_stop,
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
    bool encrypted = false;
    for (const std::uint32_t index : indices) {
        const ItemInfo item = archive->item(index);
        summary.addItem(item.isDir, item.size, item.packedSize);
        encrypted = encrypted || (!item.isDir && item.encrypted);
    }
    if (!m_selection.isEmpty())
        emit selectionSized(unpackedTotalText(summary));
    // Asked before anything is written.
    if (encrypted && !m_password) {
        emit passwordNeeded();
        return;
    }

    const Status status = archive->extract(m_folder, indices, *opened.callbacks);
    if (m_stop)
        return;
    // A wrong key often shows as broken data.
    if (isPasswordError(status.error) || (encrypted && status.error == Error::Damaged)) {
        emit passwordNeeded();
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
