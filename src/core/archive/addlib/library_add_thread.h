#pragma once

#include "core/browse/listing_types.h"
#include "core/platform/messages.h"

#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>

namespace bc {

namespace sevenzip {
struct UpdatePlan;
}
class ArchivedItems;

// The add dialog's mode list, in its order.
enum class AddUpdateMode
{
    AddAndReplace = 0,
    AddAndUpdate = 1,
    Update = 2,
    Sync = 3, // treated as Update
};

// Everything one library add needs, copied from the add dialog when it starts.
struct AddJediParams
{
    QString type;        // the type list's text: "7z", "zip", "bzip2", "gzip", "tar", "wim", "xz"
    QString folder;      // the folder the selected entries are in (fDir)
    QString innerFolder; // the folder inside an existing archive that receives them; may be empty
    QString archive;     // the archive's full path; its extension is replaced by "." + type
    int compressionIndex = 4; // the compression list's index 0..5; -1 when the list is off
    AddUpdateMode mode = AddUpdateMode::AddAndReplace;
    QString password;         // as typed, not trimmed; empty for none
    int encryptionIndex = -1; // 0 ZipCrypto, 1 AES-256, 2 AES-192, 3 AES-128; -1 none
    bool encryptFileNames = false;
    // Names relative to `folder`; a folder entry is added with everything below it. The
    // entries' dates decide "Add and update" and "Update".
    OwningList<TFilesFlat> selection;
};

// Adds files and folders to a new or an existing archive through the 7-Zip library on its
// own thread. Progress goes to the progress dialog (WM_PROGRESS_POS); a failure is told to
// the main window (WM_SAY_TEXT with the reason). It always ends by posting
// WM_PROGRESS_DONE to the progress dialog, also after a failure or a stop, so the dialog
// never waits for a cancel. isKill (the progress dialog's cancel) stops the write and
// leaves an existing archive as it was. Deletes itself when finished.
class TAddJediThread : public QThread
{
    Q_OBJECT
public:
    struct Targets
    {
        platform::MessageTarget *progress = nullptr;
        platform::MessageTarget *main = nullptr;
    };

    enum class Outcome
    {
        Written,     // the archive was written (or nothing needed adding)
        OpenFailed,  // the existing archive could not be opened (wrong password, damaged)
        UnknownType, // no format writes this type
        Failed,      // writing failed; the archive is unchanged
        Stopped,     // cancelled; the archive is unchanged
        // "Update" or "Sync" for an archive that does not exist: nothing was created
        NothingToUpdate,
    };
    Q_ENUM(Outcome)

    TAddJediThread(AddJediParams params, const Targets &targets,
                   std::shared_ptr<std::atomic<bool>> isKill);

    // The archive path the thread writes: `archive` with its extension replaced by
    // "." + type.
    static QString targetArchivePath(const QString &archive, const QString &type);

signals:
    // Emitted from the thread just before it ends; `message` is what was told to the
    // main window (empty after Written and Stopped).
    void addEnded(bc::TAddJediThread::Outcome outcome, const QString &message);

protected:
    void run() override;

private:
    Outcome add(QString *message);
    // Tells the main window (WM_SAY_TEXT) and keeps the text for addEnded.
    void tell(const QString &text, QString *message) const;
    // Items for the folders of the inner folder's path the archive lacks; false (and told)
    // when that fails.
    bool addMissingInnerFolders(sevenzip::UpdatePlan *plan, const ArchivedItems &archived,
                                QString *message);

    AddJediParams m_params;
    const Targets m_targets;
    const std::shared_ptr<std::atomic<bool>> m_kill;
    std::unique_ptr<QTemporaryDir> m_emptyFolder; // while a write needs it
};

// For "tar": the selection as files only. Each folder entry is replaced by every file below
// it, at any depth, named by its path relative to `folder` ("docs/a/b.txt"); file entries
// stay. New entries carry only a name.
OwningList<TFilesFlat> ExpandFoldersToFiles(const OwningList<TFilesFlat> &selection,
                                            const QString &folder);

} // namespace bc
