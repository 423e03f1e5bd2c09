#pragma once

#include "core/engine/console/console_run_sink.h"
#include "core/engine/engine_table.h"
#include "core/engine/extract/staging_merge.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>
#include <QStringList>

namespace bc::engine {

// What an extraction takes out of which archive, and where it goes.
struct ExtractRequest
{
    QString archive;  // full path
    QString password; // empty: none known yet
    // The selected entries as paths inside the archive; a folder ends with "/*" or "\*".
    // Empty: the whole archive.
    QStringList selection;
    // The same for the console archiver: a list-file argument ("@/path"), one name, or
    // empty for the whole archive.
    QString consoleNames;
    QString destination;
    // True: the engine writes into a staging folder inside the destination, which is then
    // reshaped by pathMode and innerFolder and merged by overwrite (the Extract command).
    // False: straight into the destination, a folder the caller looks after.
    bool merge = true;
    PathMode pathMode = PathMode::FullPath;
    OverwriteMode overwrite = OverwriteMode::Query;
    // The archive folder the selected entries sit in; they are moved up out of it.
    QString innerFolder;
    // Without merge: the destination is the caller's scratch folder, removed when the
    // extraction does not end with the files in place.
    bool scratchDestination = false;
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
    // The selection's names are decoded with it, as the window shows them.
    NameCodePage nameCodePage = {};
};

// Extracts with the engine the table gives: the console archiver (always with paths and
// overwriting, into a folder of the job's own, so it never waits for an answer), or the
// library on its own thread. A password the archive wants is asked and the extraction run
// again from an empty staging folder. Then the job finishes the files: without path,
// the inner folder lifted, the merge (conflicts asked through Questions). A kill, a
// cancelled question or a failure leaves the destination as it was (the staging folder,
// the folders made for the destination and a scratch destination go). An archive with
// damaged items is the exception: the items that decoded are finished and merged like a
// complete run, and the job fails naming the others.
class ExtractJob final : public ArchiveJob
{
    Q_OBJECT
public:
    ExtractJob(ExtractRequest request, Questions &questions, QObject *parent = nullptr);
    ~ExtractJob() override;

    Backend backend() const { return m_backend; }
    // The library extracts only the selection: ".bz2" and ".gz" are always whole.
    bool extractsSelection() const;
    // The progress window's size line shows the selection's unpacked total.
    void setSelectionSizeShown(bool shown) { m_selectionSizeShown = shown; }

    // Checks the destination and, for a merge, makes it and the staging folder. False
    // when it cannot be written; the job then fails with destinationRefusedText() at
    // start. The window calls it first to keep its dialog open on that error.
    bool prepareDestination();
    static QString destinationRefusedText();

    // Where the files go: for a merge the destination as cleaned by prepareDestination().
    QString destination() const;

protected:
    void doStart() override;
    void discardAttempt() override;
    void attemptCompleted(BackendRun &run) override;

private:
    QString engineFolder() const;
    void completeFiles();
    void discardFiles();
    void onFinished(JobOutcome outcome);

    const ExtractRequest m_request;
    const Backend m_backend;
    StagingFolder m_staging;
    bool m_prepared = false;
    // The files are still the attempt's: a failure removes them.
    bool m_filesPending = false;
    bool m_selectionSizeShown = false;
    // The attempt wrote its sound items but not all (a damaged archive): they are
    // finished as after a complete run, and the job still fails with this text.
    QString m_incompleteText;
};

} // namespace bc::engine
