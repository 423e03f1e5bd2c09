#pragma once

#include "core/browse/listing_types.h"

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

// Everything one library add needs, copied when it starts.
struct LibraryAddParams
{
    QString type;        // the type list's text: "7z", "zip", "bzip2", "gzip", "tar", "wim", "xz"
    QString folder;      // the folder the selected entries are in
    QString innerFolder; // the folder inside an existing archive that receives them; may be empty
    QString archive;     // the archive's full path; its extension is replaced by "." + type
    int compressionIndex = 4; // the compression list's index 0..5; -1 when the list is off
    AddUpdateMode mode = AddUpdateMode::AddAndReplace;
    QString password;         // as typed, not trimmed; empty for none
    int encryptionIndex = -1; // 0 ZipCrypto, 1 AES-256, 2 AES-192, 3 AES-128; -1 none
    bool encryptFileNames = false;
    // Names relative to `folder`; a folder entry is added with everything below it. The
    // entries' dates decide "Add and update" and "Update".
    OwningList<ViewRow> selection;
};

// Adds files and folders to a new or an existing archive through the 7-Zip library on its
// own thread. It reports by signals from that thread: the library's progress, and always
// one addEnded as its last act, also after a failure, a stop or an exception. The kill
// flag stops the write and leaves an existing archive as it was. Its owner waits for it
// before destroying it.
class LibraryAddThread : public QThread
{
    Q_OBJECT
public:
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

    LibraryAddThread(LibraryAddParams params, std::shared_ptr<std::atomic<bool>> kill);
    ~LibraryAddThread() override;

    // The archive path the thread writes: `archive` with its extension replaced by
    // "." + type.
    static QString targetArchivePath(const QString &archive, const QString &type);

signals:
    // The library's own units (bytes as a rule); total 0 while unknown.
    void progressChanged(quint64 done, quint64 total);
    // `message` says why it failed, for the user; empty after Written and Stopped.
    void addEnded(bc::LibraryAddThread::Outcome outcome, const QString &message);

protected:
    void run() override;

private:
    Outcome add(QString *message);
    // Items for the folders of the inner folder's path the archive lacks; false (with the
    // reason in `message`) when that fails.
    bool addMissingInnerFolders(sevenzip::UpdatePlan *plan, const ArchivedItems &archived,
                                QString *message);

    LibraryAddParams m_params;
    const std::shared_ptr<std::atomic<bool>> m_kill;
    std::unique_ptr<QTemporaryDir> m_emptyFolder; // while a write needs it
};

// For "tar": the selection as files only. Each folder entry is replaced by every file below
// it, at any depth, named by its path relative to `folder` ("docs/a/b.txt"); file entries
// stay. New entries carry only a name.
OwningList<ViewRow> expandFoldersToFiles(const OwningList<ViewRow> &selection,
                                         const QString &folder);

} // namespace bc
