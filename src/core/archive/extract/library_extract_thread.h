#pragma once

#include "core/platform/messages.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

namespace bc {

// Whole archive or only the selected entries.
enum class TExtractTypeJedi
{
    etAllJedi,
    etSelectedJedi,
};

// Extracts an archive through the 7-Zip library on its own thread into the staging
// folder. Progress goes to the progress dialog (WM_PROGRESS_POS, and the selection's
// unpacked total as WM_PROGRESS_TEXT 1), the summary to the information dialog. A missing
// or wrong password is asked for with WM_NEED_PASSWORD 1 (sent) to the extract form, which
// then ends the progress dialog with retry or abort; a file that is no archive, a failed
// extraction or entries that were refused are told to the main window (WM_SAY_TEXT).
// Otherwise, unless stopped through the kill flag, it ends by posting WM_PROGRESS_DONE to
// the progress dialog. Deletes itself when finished.
class TExtractJedi : public QThread
{
    Q_OBJECT
public:
    struct Targets
    {
        platform::MessageTarget *progress = nullptr;
        platform::MessageTarget *info = nullptr;
        platform::MessageTarget *main = nullptr;
        platform::MessageTarget *extract = nullptr;
    };

    // How the run ended; the end handler merges the staging folder only after Extracted.
    enum class Outcome
    {
        Extracted,
        NeedPassword,
        NotArchive,
        Failed,
        Stopped,
    };
    Q_ENUM(Outcome)

    struct Texts
    {
        QString notArchive; // the file is no archive the library knows
        QString failed;     // extraction failed for another reason; the reason follows
        QString skipped;    // some entries were refused (unsafe names, links); reasons follow
    };

    // `selection` holds paths inside the archive; a folder may end with "\*" or "/*" and
    // then stands for everything below it. isKill stops the extraction (cancel).
    TExtractJedi(const QString &archive, const std::optional<QString> &password,
                 TExtractTypeJedi type, const QStringList &selection, const QString &folder,
                 const Targets &targets, std::shared_ptr<std::atomic<bool>> isKill,
                 const Texts &texts);

    // The archive paths the selection's entries stand for, without folder markers.
    static QStringList selectionPaths(const QStringList &selection);

signals:
    // Emitted from the thread just before it ends.
    void extractionEnded(bc::TExtractJedi::Outcome outcome);

protected:
    void run() override;

private:
    Outcome extract();

    const QString m_archive;
    const std::optional<QString> m_password;
    const TExtractTypeJedi m_type;
    const QStringList m_selection;
    const QString m_folder;
    const Targets m_targets;
    const std::shared_ptr<std::atomic<bool>> m_kill;
    const Texts m_texts;
};

} // namespace bc
