/*
 * Runs one add through the 7-Zip library on its own thread and turns the result into an Outcome
 * and a user message. run wraps add so that even an exception ends in addEnded. add resolves the
 * target path, then either opens an existing archive to reuse its format and learn its items, or
 * picks a format for a new one. It then plans the additions, adds items for missing inner folders
 * and writes. The shared kill flag is checked between steps and is handed to the library as its
 * cancel flag.
 */
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include "core/engine/add/add_type_options.h"
#include "core/engine/sevenzip/archive_writer.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/nested_open.h"
#include "core/engine/sevenzip/worker_open.h"
#include "core/engine/sevenzip/workers/add_plan.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

namespace bc {

using namespace sevenzip;

LibraryAddThread::LibraryAddThread(LibraryAddParams params, std::shared_ptr<std::atomic<bool>> kill)
    : m_params(std::move(params)), m_kill(std::move(kill))
{}

LibraryAddThread::~LibraryAddThread()
{
    // Setting the kill flag first makes a running write cancel, so the wait can end.
    m_kill->store(true);
    wait();
}

QString LibraryAddThread::targetArchivePath(const QString &archive, const QString &type)
{
    const QString ext = type.trimmed();
    const qsizetype nameStart =
        std::max(archive.lastIndexOf(QLatin1Char('/')), archive.lastIndexOf(QLatin1Char('\\'))) + 1;
    // "docs/a.tar" with "7z" gives "docs/a.7z". For "/u/.bashrc" the dot sits at nameStart, so
    // "zip" gives "/u/.bashrc.zip". A dot in a folder name such as "/x.y/file" lies before
    // nameStart and is ignored.
    const qsizetype dot = archive.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    const QString stem = dot > nameStart ? archive.left(dot) : archive;
    return stem + QLatin1Char('.') + ext;
}

bool LibraryAddThread::addMissingInnerFolders(sevenzip::UpdatePlan *plan,
                                              const ArchivedItems &archived, QString *message)
{
    const QStringList missing = missingInnerFolders(m_params.innerFolder, archived);
    if (missing.isEmpty())
        return true;
    // A folder item comes from a folder on disk; an empty one gives the bare item.
    m_emptyFolder = std::make_unique<QTemporaryDir>();
    if (!m_emptyFolder->isValid()) {
        *message = tr("The archive was not written: %1").arg(m_emptyFolder->errorString());
        return false;
    }
    // Set to rwxr-xr-x, so the folder items made from it do not take the temporary folder's
    // owner-only mode.
    QFile::setPermissions(m_emptyFolder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Inserted at the front, outermost first, so each folder item comes before the entries added
    // below it.
    for (qsizetype i = 0; i < missing.size(); ++i)
        plan->add.insert(i, sevenzip::AddEntry{m_emptyFolder->path(), missing.at(i)});
    return true;
}

void LibraryAddThread::run()
{
    QString message;
    Outcome outcome = Outcome::Failed;
    // Whatever goes wrong, the owner must hear the end and the user the reason.
    try {
        outcome = add(&message);
    } catch (const std::exception &e) {
        outcome = Outcome::Failed;
        message = tr("The archive was not written: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        outcome = Outcome::Failed;
        message = tr("The archive was not written: unexpected error.");
    }
    emit addEnded(outcome, message);
}

LibraryAddThread::Outcome LibraryAddThread::add(QString *message)
{
    const QString target = targetArchivePath(m_params.archive, m_params.type);
    // Sync folds into Update here as well, so Sync on a missing archive also ends as
    // NothingToUpdate.
    const AddUpdateMode mode =
        m_params.mode == AddUpdateMode::Sync ? AddUpdateMode::Update : m_params.mode;
    if (*m_kill)
        return Outcome::Stopped;
    const Library &library = Library::instance();
    if (!library.isLoaded()) {
        *message = library.errorMessage();
        return Outcome::Failed;
    }

    Callbacks callbacks;
    callbacks.cancel = m_kill.get();
    // Never supplies a password, so the library does not wait on the user; a wrong or missing
    // password comes back as an error instead.
    callbacks.askPassword = [] { return std::optional<QString>(); };
    callbacks.progress = [this](std::uint64_t current, std::uint64_t total) {
        emit progressChanged(current, total);
    };
    // An empty field means no password, not an empty password.
    const std::optional<QString> password =
        m_params.password.isEmpty() ? std::nullopt : std::optional<QString>(m_params.password);
    const QString openError = tr("Error opening the archive. Check that the passwords match");

    WriteOptions options;
    options.password = password;
    const FormatInfo *format = nullptr;
    ArchivedItems archived;
    if (QFileInfo::exists(target)) {
        WorkerArchive opened = openForWorker(target, password, m_kill.get(), callbacks.progress);
        if (*m_kill)
            return Outcome::Stopped;
        // A failed open and a password that does not decode the encrypted items both end as
        // OpenFailed with the password message.
        if (!opened.archive || !passwordFitsEncryptedItems(*opened.archive, callbacks)) {
            // A stop during the open or the trial decode ends as Stopped, not as an open error.
            if (*m_kill)
                return Outcome::Stopped;
            *message = openError;
            return Outcome::OpenFailed;
        }
        if (opened.archive->packedIn()) {
            *message = compressedTarWriteRefusal(*opened.archive);
            return Outcome::Failed;
        }
        // The format the signature named, not the one the new type asks for; the archive's
        // own level, header and cipher settings stay.
        format = &opened.archive->format();
        // These items steer the planning. For a new archive, archived stays empty, so every entry
        // counts as absent.
        archived = ArchivedItems(opened.archive->items());
    } else {
        if (mode == AddUpdateMode::Update) {
            *message = tr("Nothing to update: the archive %1 does not exist.")
                           .arg(QFileInfo(target).fileName());
            return Outcome::NothingToUpdate;
        }
        // With no file to read a signature from, the format is chosen from the target's name.
        format = library.findCompressFormat(target);
        if (!format) {
            *message = tr("Archive format error");
            return Outcome::UnknownType;
        }
        // Options the format does not offer are left out rather than refused.
        const WriteCapabilities caps = writeCapabilities(*format);
        if (caps.level)
            options.level = levelForCompressionIndex(m_params.compressionIndex);
        if (password) {
            options.encryptHeaders = m_params.encryptFileNames && caps.headerEncryption;
            const EncryptionMethod method = encryptionMethodForIndex(m_params.encryptionIndex);
            if (caps.encryptionMethods.contains(method))
                options.method = method;
        }
    }

    UpdatePlan plan;
    plan.add =
        planAdditions(m_params.selection, m_params.folder, m_params.innerFolder, mode, archived);
    // An empty plan, such as Update when nothing on disk is newer, counts as written without
    // touching the archive.
    if (plan.add.isEmpty())
        return Outcome::Written;
    // The format name is compared in lower case. One plain file is the limit, so two entries or a
    // folder are refused before any write.
    if (isSingleStreamType(format->name.toLower())) {
        // The library would only answer "invalid argument".
        if (plan.add.size() > 1 || QFileInfo(plan.add.first().diskPath).isDir()) {
            *message = tr("The archive was not written: the %1 format holds one file only.")
                           .arg(format->name.toLower());
            return Outcome::Failed;
        }
    } else if (!addMissingInnerFolders(&plan, archived, message)) {
        return Outcome::Failed;
    }
    if (*m_kill)
        return Outcome::Stopped;
    const Status status =
        writeArchive(library, target, *format, plan, options, callbacks, password);
    // The temporary folder is removed once writeArchive returns, whatever it returned.
    m_emptyFolder.reset();
    // A stop that came after the last step of the write is too late: the archive is new.
    if (status.ok())
        return Outcome::Written;
    // Either the kill flag or the library's own Cancelled counts as a stop.
    if (*m_kill || status.error == Error::Cancelled)
        return Outcome::Stopped;
    // A password error during the write is reported like a failed open, with the same message.
    if (isPasswordError(status.error)) {
        *message = openError;
        return Outcome::OpenFailed;
    }
    *message = tr("The archive was not written: %1").arg(status.message);
    return Outcome::Failed;
}

} // namespace bc
