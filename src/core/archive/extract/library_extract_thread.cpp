/*
 * Runs one library extraction on a worker thread. It opens the archive with progress reporting,
 * turns the selection into item indices, and totals the items into a summary. It asks the extract
 * form for a password when one is needed, then extracts into the staging folder. Every step
 * reports to its target window by message. run() turns extract()'s outcome into the ending signal
 * and decides whether the progress dialog gets WM_PROGRESS_DONE. The shared kill flag is checked
 * after each long or blocking step, so a cancel always ends as Stopped.
 */
#include "core/archive/extract/extract_jedi.h"

#include "core/archive/sevenzip/library.h"
#include "core/archive/sevenzip/worker_open.h"
#include "core/dialogs/library_summary.h"
#include "core/dialogs/pack_info_fields.h"
#include "core/dialogs/progress_scaling.h"
#include "core/util/archive_types.h"
#include "core/util/text_messages.h"

#include <QElapsedTimer>

namespace bc {

using namespace platform;

namespace {

// Builds the extract summary fields with no elapsed time and keeps only the unpacked-size text. It
// returns an empty string when no such field is produced.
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

TExtractJedi::TExtractJedi(const QString &archive, const std::optional<QString> &password,
                           TExtractTypeJedi type, const QStringList &selection,
                           const QString &folder, const Targets &targets,
                           std::shared_ptr<std::atomic<bool>> isKill, const Texts &texts)
    : m_archive(archive), m_password(password), m_type(type), m_selection(selection),
      m_folder(folder), m_targets(targets), m_kill(std::move(isKill)), m_texts(texts)
{
    // The object deletes itself once run() returns, so the creator must not use the pointer after
    // the thread finishes.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QStringList TExtractJedi::selectionPaths(const QStringList &selection)
{
    QStringList paths;
    // Example: "docs\sub\*" becomes "docs/sub", and "a//" becomes "a". An entry such as "\*"
    // shrinks to nothing and is dropped.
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

void TExtractJedi::run()
{
    const Outcome outcome = extract();
    emit extractionEnded(outcome);
    // After a password question the extract form ends the progress dialog (retry or
    // abort); a late WM_PROGRESS_DONE would close the restarted run's dialog.
    if (outcome != Outcome::Stopped && outcome != Outcome::NeedPassword)
        postMessage(m_targets.progress, WM_PROGRESS_DONE, 0, 0);
}

TExtractJedi::Outcome TExtractJedi::extract()
{
    using namespace sevenzip;
    // The timer starts before opening, so the reported time includes opening and listing.
    QElapsedTimer timer;
    timer.start();
    WorkerArchive opened = openForWorker(
        m_archive, m_password, m_kill.get(), [this](std::uint64_t current, std::uint64_t total) {
            PostLibraryProgress(m_targets.progress, current, total);
        });
    // A missing library is told with the library's own message. This happens before the kill
    // check, so it is reported even after a cancel.
    if (opened.status.error == Error::LibraryMissing) {
        SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0, opened.status.message);
        return Outcome::Failed;
    }
    if (*m_kill)
        return Outcome::Stopped;
    InArchive *archive = opened.archive.get();
    if (!archive) {
        if (opened.needsPassword()) {
            // The send is synchronous: the form handles the question before this returns. The flag
            // is read again because a cancel given meanwhile must end as Stopped.
            sendMessage(m_targets.extract, WM_NEED_PASSWORD, 1, 0);
            return *m_kill ? Outcome::Stopped : Outcome::NeedPassword;
        }
        SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0, m_texts.notArchive);
        return Outcome::NotArchive;
    }
    const Callbacks &callbacks = *opened.callbacks;
    Status status;

    std::vector<std::uint32_t> indices;
    if (m_type == TExtractTypeJedi::etSelectedJedi) {
        // indicesOf also brings in every item below a selected folder.
        indices = archive->indicesOf(selectionPaths(m_selection));
        // An empty list would mean the whole archive.
        if (indices.empty()) {
            SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0, m_texts.failed);
            return Outcome::Failed;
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
        // Only files count as encrypted. An encrypted folder entry alone does not trigger a
        // password question.
        encrypted = encrypted || (!item.isDir && item.encrypted);
    }
    // Only a selection gets the unpacked total, because the progress dialog cannot otherwise know
    // the selection's size.
    if (m_type == TExtractTypeJedi::etSelectedJedi)
        SendTextRecordMessage(m_targets.progress, WM_PROGRESS_TEXT, 1, 0,
                              unpackedTotalText(summary));
    // A password given as an empty string still counts as given. Only a missing optional triggers
    // the question before extraction.
    if (encrypted && !m_password) {
        sendMessage(m_targets.extract, WM_NEED_PASSWORD, 1, 0);
        return *m_kill ? Outcome::Stopped : Outcome::NeedPassword;
    }

    status = archive->extract(m_folder, indices, callbacks);
    if (*m_kill)
        return Outcome::Stopped;
    // A wrong key often shows as broken data.
    if (isPasswordError(status.error) || (encrypted && status.error == Error::Damaged)) {
        sendMessage(m_targets.extract, WM_NEED_PASSWORD, 1, 0);
        return *m_kill ? Outcome::Stopped : Outcome::NeedPassword;
    }
    if (!status.ok()) {
        SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0,
                              m_texts.failed + QLatin1Char(' ') + status.message);
        return Outcome::Failed;
    }
    // The rest is kept, but the user learns that it is not the whole selection.
    if (!status.warnings.isEmpty())
        SendTextRecordMessage(m_targets.main, WM_SAY_TEXT, 0, 0,
                              m_texts.skipped + QLatin1Char(' ') +
                                  status.warnings.join(QLatin1Char(' ')));
    // The summary covers the planned items, not only the ones written after warnings.
    SendPackInfoFields(m_targets.info,
                       SummaryFields(summary, SummaryOperation::Extract, timer.elapsed()));
    return Outcome::Extracted;
}

} // namespace bc
