/*
 * Implements the library's extraction callback. For each item GetStream hands out an output stream
 * (or none), and SetOperationResult then closes the item, keeping what was written only on
 * success. Every write is checked against the canonical root. Links and folder times are only
 * recorded during the run and are applied by finish() after Extract returns S_OK. Nothing is
 * written until prepareFolder has set a root; with an empty root items are only tested. finish()
 * turns the per-kind error counts into one Status.
 */
#include "archive/sevenzip/extract_callback.h"

#include "archive/pathsafety/path_safety.h"
#include "archive/sevenzip/in_archive.h"
#include "archive/sevenzip/library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::sevenzip {

using pathsafety::isInsideResolved;
using pathsafety::isSafeLinkTarget;
using pathsafety::safeRelativePath;

namespace {

// Upper bound for the memory stream that collects a symbolic link's target when the archive stores
// it as item data.
constexpr qsizetype kMaxLinkTargetSize = 4096;

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::ExtractCallback", text);
}

QString hex(HRESULT hr)
{
    // The unsigned cast keeps negative HRESULTs as eight hex digits, for example "0x80004005"
    // rather than a minus sign.
    return QStringLiteral("0x%1").arg(std::uint32_t(hr), 8, 16, QLatin1Char('0'));
}

} // namespace

ExtractCallback::ExtractCallback(const InArchive &archive, PasswordState &password,
                                 const Callbacks &callbacks)
    : m_archive(archive), m_password(password), m_callbacks(callbacks)
{}

Status ExtractCallback::prepareFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Status::failure(Error::Io, tr("Cannot create the folder %1.").arg(folder));
    // The canonical path resolves links, so the later isInsideResolved checks compare against the
    // real location. An empty result leaves m_root empty, which elsewhere means test only.
    m_root = QFileInfo(folder).canonicalFilePath();
    if (m_root.isEmpty())
        return Status::failure(Error::Io, tr("Cannot use the folder %1.").arg(folder));
    return Status::success();
}

void ExtractCallback::warn(const QString &text)
{
    m_warnings.append(text);
}

HRESULT ExtractCallback::SetTotal(std::uint64_t total)
{
    m_total = total;
    return reportProgress(m_callbacks, 0, total);
}

HRESULT ExtractCallback::SetCompleted(const std::uint64_t *completeValue)
{
    // A null pointer is reported as zero progress against the total from SetTotal.
    return reportProgress(m_callbacks, completeValue ? *completeValue : 0, m_total);
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR *password)
{
    return providePassword(m_archive.library(), m_password, m_callbacks, password);
}

HRESULT ExtractCallback::PrepareOperation(std::int32_t)
{
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::GetStream(std::uint32_t index, ISequentialOutStream **outStream,
                                   std::int32_t askExtractMode)
{
    if (!outStream)
        return E_INVALIDARG;
    *outStream = nullptr;
    // SetOperationResult always resets the file and link streams, so one still open here never got
    // its result and is discarded.
    closeCurrent(false);
    if (m_callbacks.cancelled())
        return E_ABORT;
    try {
        m_item = m_archive.item(index);
        m_haveItem = true;
        // Only items asked to be extracted, and only when there is a root, get a stream. Others
        // get a null stream with S_OK, and m_item stays set so SetOperationResult can still count
        // their errors.
        if (askExtractMode != kAskExtract || m_root.isEmpty())
            return S_OK;
        return openItem(index, outStream);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

bool ExtractCallback::makeFolders(const QString &relative)
{
    // One component at a time, so that a link planted by an earlier entry is
    // checked before anything is created through it.
    QString current = m_root;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        // Anything already at this name, including a dangling link, is accepted only if it
        // resolves inside the root and is a folder.
        if (info.isSymLink() || info.exists()) {
            if (!isInsideResolved(m_root, current) || !info.isDir())
                return false;
            continue;
        }
        // mkdir creates just this level; every level above it was vetted in earlier iterations.
        if (!QDir().mkdir(current))
            return false;
    }
    return true;
}

HRESULT ExtractCallback::openItem(std::uint32_t index, ISequentialOutStream **outStream)
{
    Q_UNUSED(index);
    // An empty optional means the name failed the path-safety rules.
    const std::optional<QString> relative = safeRelativePath(m_item.path);
    if (!relative && m_item.isDir && QDir::cleanPath(m_item.path) == QLatin1String("."))
        return S_OK; // tar's "./": the target folder itself
    if (!relative) {
        warn(tr("Skipped an entry with an unsafe name: %1").arg(m_item.path));
        return S_OK;
    }
    m_currentRelative = *relative;
    const QString full = m_root + QLatin1Char('/') + *relative;
    if (m_item.isDir) {
        if (!makeFolders(*relative)) {
            warn(tr("Skipped the folder %1: it would lead outside the target folder or "
                    "cannot be created.")
                     .arg(m_item.path));
        } else if (m_item.has(ItemInfo::KnownModified)) {
            // Folder times are only recorded here and set in finish, after the files inside have
            // been written.
            m_folderTimes.append({full, m_item.modified});
        }
        return S_OK;
    }
    const QString parent = QFileInfo(*relative).path();
    if (parent != QLatin1String(".") && !makeFolders(parent)) {
        warn(tr("Skipped %1: its folder would lead outside the target folder or cannot be "
                "created.")
                 .arg(m_item.path));
        return S_OK;
    }
    // Hard links, and symbolic links whose target the item info already carries, are deferred to
    // finish(), and no data stream is opened.
    if (m_item.isHardLink || (m_item.isSymLink && !m_item.linkTarget.isEmpty())) {
        m_links.append({*relative, m_item.linkTarget, m_item.isHardLink});
        return S_OK;
    }
    // The target of this link is stored as item data. It is read into memory, and closeCurrent
    // turns it into a pending link when the item succeeds.
    if (m_item.isSymLink) {
        m_linkStream = makeCom<MemoryOutStream>(kMaxLinkTargetSize);
        *outStream = m_linkStream.get();
        (*outStream)->AddRef();
        return S_OK;
    }
    // Never write through whatever sits at the name already (a link from an
    // earlier entry, or one the user had there).
    const QFileInfo existing(full);
    // Removing an existing link makes the new file land at the name itself, not wherever the link
    // pointed.
    if (existing.isSymLink())
        QFile::remove(full);
    else if (existing.isDir()) {
        warn(tr("Skipped %1: a folder of that name exists.").arg(m_item.path));
        return S_OK;
    }
    if (!isInsideResolved(m_root, full)) {
        warn(tr("Skipped %1: it would be written outside the target folder.").arg(m_item.path));
        return S_OK;
    }
    m_file = std::make_unique<QFile>(full);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The failure is counted and the first message kept, but S_OK lets the run go on with a
        // null stream.
        ++m_counts.io;
        if (m_firstError.isEmpty())
            m_firstError = tr("Cannot create %1: %2").arg(full, m_file->errorString());
        m_file.reset();
        return S_OK;
    }
    m_fileStream = makeCom<OutDeviceStream>(m_file.get());
    *outStream = m_fileStream.get();
    (*outStream)->AddRef();
    return S_OK;
}

void ExtractCallback::closeCurrent(bool keep)
{
    if (m_file) {
        // Read before the stream is reset. A failed write forces deletion even when the library
        // reported success.
        const bool writeFailed = m_fileStream && m_fileStream->failed();
        m_file->close();
        if (writeFailed) {
            ++m_counts.io;
            if (m_firstError.isEmpty())
                m_firstError = tr("Cannot write %1.").arg(m_file->fileName());
        }
        if (!keep || writeFailed) {
            m_file->remove();
        } else {
            if (m_item.has(ItemInfo::KnownModified))
                m_file->setFileTime(m_item.modified, QFileDevice::FileModificationTime);
            if (m_item.posixMode) {
                // Owner keeps read and write so a later run can replace it.
                const std::uint32_t mode = (*m_item.posixMode & 0777) | 0600;
                ::chmod(QFile::encodeName(m_file->fileName()).constData(), mode);
            }
        }
        m_fileStream.reset();
        m_file.reset();
    }
    if (m_linkStream) {
        // The collected bytes become the link target only if the item succeeded. Otherwise the
        // link is dropped.
        if (keep)
            m_links.append({m_currentRelative, QString::fromUtf8(m_linkStream->data()), false});
        m_linkStream.reset();
    }
    m_haveItem = false;
}

HRESULT ExtractCallback::SetOperationResult(std::int32_t opRes)
{
    const bool ok = opRes == kOpOk;
    // m_haveItem guards against a result with no item from GetStream. Only the first failure text
    // is kept.
    if (!ok && m_haveItem) {
        switch (opRes) {
        case kOpWrongPassword:
            ++m_counts.wrongPassword;
            break;
        case kOpUnsupportedMethod:
            ++m_counts.unsupported;
            break;
        case kOpDataError:
        case kOpCrcError:
            // Data and CRC errors in encrypted items are counted apart because finish may read
            // them as a wrong password.
            if (m_item.encrypted)
                ++m_counts.dataErrorEncrypted;
            else
                ++m_counts.dataError;
            break;
        default:
            ++m_counts.dataError;
            break;
        }
        if (m_firstError.isEmpty())
            m_firstError = tr("Error in %1 (code %2).").arg(m_item.path).arg(opRes);
    }
    closeCurrent(ok);
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

void ExtractCallback::createLink(const PendingLink &link)
{
    const QString full = m_root + QLatin1Char('/') + link.relative;
    if (link.hard) {
        // A hard link names an earlier entry of the same archive.
        const std::optional<QString> source = safeRelativePath(link.target);
        const QString sourceFull = source ? m_root + QLatin1Char('/') + *source : QString();
        if (!source || !QFileInfo(sourceFull).isFile() || !isInsideResolved(m_root, sourceFull)) {
            warn(tr("Skipped the link %1: its target %2 is not inside the extracted files.")
                     .arg(link.relative, link.target));
            return;
        }
        QFile::remove(full);
        if (!QFile::copy(sourceFull, full))
            warn(tr("Cannot create %1.").arg(link.relative));
        return;
    }
    if (!isSafeLinkTarget(m_root, link.relative, link.target)) {
        warn(tr("Skipped the link %1: its target %2 points outside the target folder.")
                 .arg(link.relative, link.target));
        return;
    }
    const QFileInfo existing(full);
    if (existing.isDir() && !existing.isSymLink()) {
        warn(tr("Skipped the link %1: a folder of that name exists.").arg(link.relative));
        return;
    }
    QFile::remove(full);
    if (::symlink(QFile::encodeName(link.target).constData(),
                  QFile::encodeName(full).constData()) != 0)
        warn(tr("Cannot create the link %1.").arg(link.relative));
}

Status ExtractCallback::finish(HRESULT hr)
{
    closeCurrent(false);
    // Links and folder times are applied only after a successful run with a root, so a cancelled
    // or failed run creates no links.
    if (!m_root.isEmpty() && hr == S_OK) {
        for (const PendingLink &link : std::as_const(m_links))
            createLink(link);
        // Deepest first, so setting a child's time does not disturb its parent.
        std::sort(m_folderTimes.begin(), m_folderTimes.end(),
                  [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        for (const auto &[path, time] : std::as_const(m_folderTimes)) {
            QFile dir(path);
            if (dir.open(QIODevice::ReadOnly))
                dir.setFileTime(time, QFileDevice::FileModificationTime);
        }
    }

    Status status;
    status.warnings = m_warnings;
    // Outcomes are chosen in order: abort, memory, other HRESULT failure, then the counts. So a
    // wrong password outranks an unsupported method, which outranks damage.
    if (hr == E_ABORT) {
        // An abort after the password was refused is reported as a needed password, not a user
        // cancel.
        if (m_password.wasRefused())
            status = Status::failure(Error::NeedPassword, tr("A password is needed."));
        else
            status = Status::failure(Error::Cancelled, tr("Cancelled."));
    } else if (hr == E_OUTOFMEMORY) {
        status = Status::failure(Error::Io, tr("Out of memory."));
    } else if (hr != S_OK) {
        status = m_counts.io
                     ? Status::failure(Error::Io, m_firstError)
                     : Status::failure(Error::Damaged,
                                       tr("The archive is damaged (error %1).").arg(hex(hr)));
    } else if (m_counts.wrongPassword ||
               (m_counts.dataErrorEncrypted && m_password.isDefined() && !m_counts.dataError)) {
        status = Status::failure(Error::WrongPassword, tr("Wrong password."));
    } else if (m_counts.unsupported) {
        status = Status::failure(
            Error::Unsupported,
            tr("The archive uses a method this library cannot decode. %1").arg(m_firstError));
    } else if (m_counts.dataError || m_counts.dataErrorEncrypted) {
        status =
            Status::failure(Error::Damaged, tr("The archive is damaged. %1").arg(m_firstError));
    } else if (m_counts.io) {
        status = Status::failure(Error::Io, m_firstError);
    }
    // Set again because each failure() above replaced the whole status, warnings included.
    status.warnings = m_warnings;
    return status;
}

} // namespace bc::sevenzip
