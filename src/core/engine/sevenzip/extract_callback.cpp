#include "core/engine/sevenzip/extract_callback.h"

#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/pathsafety/path_safety.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::sevenzip {

using pathsafety::allowedFileMode;
using pathsafety::allowedFolderMode;
using pathsafety::copyFileAt;
using pathsafety::currentUmask;
using pathsafety::DirHandle;
using pathsafety::EntryKind;
using pathsafety::isSafeLinkTarget;
using pathsafety::nativeName;
using pathsafety::safeRelativePath;

namespace {

constexpr qsizetype kMaxLinkTargetSize = 4096;

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::ExtractCallback", text);
}

timespec toTimespec(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return {time_t(seconds), long(rest * 1000000)};
}

QString hex(HRESULT hr)
{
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
    m_rootDir = DirHandle::open(QFileInfo(folder).canonicalFilePath());
    if (!m_rootDir.isValid())
        return Status::failure(Error::Io, tr("Cannot use the folder %1.").arg(folder));
    m_umask = currentUmask();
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
    closeCurrent(false);
    if (m_callbacks.cancelled())
        return E_ABORT;
    try {
        m_item = m_archive.item(index);
        m_haveItem = true;
        if (askExtractMode != kAskExtract || !m_rootDir.isValid())
            return S_OK;
        return openItem(index, outStream);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

const DirHandle &ExtractCallback::folderFor(const QString &relative)
{
    // Entries mostly come folder by folder: the last one is kept open.
    if (!m_lastFolder.isValid() || m_lastFolderPath != relative) {
        m_lastFolder = m_rootDir.descend(relative, true);
        m_lastFolderPath = relative;
    }
    return m_lastFolder;
}

HRESULT ExtractCallback::openItem(std::uint32_t index, ISequentialOutStream **outStream)
{
    Q_UNUSED(index);
    const std::optional<QString> relative = safeRelativePath(m_item.path);
    if (!relative && m_item.isDir && QDir::cleanPath(m_item.path) == QLatin1String("."))
        return S_OK; // tar's "./": the target folder itself
    if (!relative) {
        warn(tr("Skipped an entry with an unsafe name: %1").arg(m_item.path));
        return S_OK;
    }
    m_currentRelative = *relative;
    if (m_item.isDir) {
        // Never through a link (the user's, or one an earlier extraction made).
        if (!folderFor(*relative).isValid()) {
            warn(tr("Skipped the folder %1: it would lead outside the target folder or "
                    "cannot be created.")
                     .arg(m_item.path));
        } else if (m_item.has(ItemInfo::KnownModified) || m_item.posixMode) {
            m_folders.append({*relative,
                              m_item.has(ItemInfo::KnownModified) ? m_item.modified : QDateTime(),
                              m_item.posixMode});
        }
        return S_OK;
    }
    const qsizetype slash = relative->lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash < 0 ? QString() : relative->left(slash);
    const QString name = relative->mid(slash + 1);
    const DirHandle &parent = folderFor(parentPath);
    if (!parent.isValid()) {
        warn(tr("Skipped %1: its folder would lead outside the target folder or cannot be "
                "created.")
                 .arg(m_item.path));
        return S_OK;
    }
    if (m_item.isHardLink || (m_item.isSymLink && !m_item.linkTarget.isEmpty())) {
        m_links.append({*relative, m_item.linkTarget, m_item.isHardLink});
        return S_OK;
    }
    if (m_item.isSymLink) {
        m_linkStream = makeCom<MemoryOutStream>(kMaxLinkTargetSize);
        *outStream = m_linkStream.get();
        (*outStream)->AddRef();
        return S_OK;
    }
    // Never write through whatever sits at the name already (a link from an earlier
    // entry, or one the user had there): it is removed and the file made anew.
    const EntryKind existing = parent.kindOf(name);
    if (existing == EntryKind::Folder) {
        warn(tr("Skipped %1: a folder of that name exists.").arg(m_item.path));
        return S_OK;
    }
    const QByteArray native = nativeName(name);
    if (existing != EntryKind::Missing)
        ::unlinkat(parent.fd(), native.constData(), 0);
    const int fd = ::openat(parent.fd(), native.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        ++m_counts.io;
        if (m_firstError.isEmpty())
            m_firstError =
                tr("Cannot create %1: %2").arg(*relative, QString::fromLocal8Bit(strerror(errno)));
        return S_OK;
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlinkat(parent.fd(), native.constData(), 0);
        ++m_counts.io;
        if (m_firstError.isEmpty())
            m_firstError = tr("Cannot create %1: %2").arg(*relative, m_file->errorString());
        m_file.reset();
        return S_OK;
    }
    m_fileFolder = DirHandle(::fcntl(parent.fd(), F_DUPFD_CLOEXEC, 0));
    m_fileName = name;
    m_fileStream = makeCom<OutDeviceStream>(m_file.get());
    *outStream = m_fileStream.get();
    (*outStream)->AddRef();
    return S_OK;
}

void ExtractCallback::closeCurrent(bool keep)
{
    if (m_file) {
        bool writeFailed = (m_fileStream && m_fileStream->failed()) || !m_file->flush();
        if (keep && !writeFailed) {
            // On the open file: the time must come after the last write, and a path could
            // meanwhile name something else.
            const int fd = m_file->handle();
            if (m_item.has(ItemInfo::KnownModified)) {
                const timespec times[2] = {{0, UTIME_OMIT}, toTimespec(m_item.modified)};
                ::futimens(fd, times);
            }
            if (m_item.posixMode)
                ::fchmod(fd, allowedFileMode(*m_item.posixMode, m_umask));
        }
        m_file->close();
        if (m_file->error() == QFileDevice::WriteError)
            writeFailed = true;
        if (writeFailed) {
            ++m_counts.io;
            if (m_firstError.isEmpty())
                m_firstError = tr("Cannot write %1.").arg(m_currentRelative);
        }
        if (!keep || writeFailed)
            ::unlinkat(m_fileFolder.fd(), nativeName(m_fileName).constData(), 0);
        m_fileStream.reset();
        m_file.reset();
        m_fileFolder = DirHandle();
    }
    if (m_linkStream) {
        if (keep)
            m_links.append({m_currentRelative, QString::fromUtf8(m_linkStream->data()), false});
        m_linkStream.reset();
    }
    m_haveItem = false;
}

HRESULT ExtractCallback::SetOperationResult(std::int32_t opRes)
{
    const bool ok = opRes == kOpOk;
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
    const qsizetype slash = link.relative.lastIndexOf(QLatin1Char('/'));
    const QString name = link.relative.mid(slash + 1);
    const DirHandle parent = m_rootDir.descend(slash < 0 ? QString() : link.relative.left(slash));
    const EntryKind existing = parent.kindOf(name);
    if (!parent.isValid() || existing == EntryKind::Folder) {
        warn(tr("Skipped the link %1: a folder of that name exists.").arg(link.relative));
        return;
    }
    const QByteArray native = nativeName(name);
    if (link.hard) {
        // A hard link names an earlier entry of the same archive; it becomes a copy, read
        // and written without following any link.
        const std::optional<QString> source = safeRelativePath(link.target);
        const qsizetype sourceSlash = source ? source->lastIndexOf(QLatin1Char('/')) : -1;
        const DirHandle sourceFolder =
            source ? m_rootDir.descend(sourceSlash < 0 ? QString() : source->left(sourceSlash))
                   : DirHandle();
        const QString sourceName = source ? source->mid(sourceSlash + 1) : QString();
        if (!sourceFolder.isValid() || sourceFolder.kindOf(sourceName) != EntryKind::File ||
            *source == link.relative) {
            warn(tr("Skipped the link %1: its target %2 is not inside the extracted files.")
                     .arg(link.relative, link.target));
            return;
        }
        if (existing != EntryKind::Missing)
            ::unlinkat(parent.fd(), native.constData(), 0);
        if (!copyFileAt(sourceFolder, sourceName, parent, name))
            warn(tr("Cannot create %1.").arg(link.relative));
        return;
    }
    if (!isSafeLinkTarget(m_rootDir, link.relative, link.target)) {
        warn(tr("Skipped the link %1: its target %2 points outside the target folder.")
                 .arg(link.relative, link.target));
        return;
    }
    if (existing != EntryKind::Missing)
        ::unlinkat(parent.fd(), native.constData(), 0);
    if (::symlinkat(QFile::encodeName(link.target).constData(), parent.fd(), native.constData()) !=
        0)
        warn(tr("Cannot create the link %1.").arg(link.relative));
}

Status ExtractCallback::finish(HRESULT hr)
{
    closeCurrent(false);
    if (m_rootDir.isValid() && hr == S_OK) {
        // Links only once every file is written, so no entry is written through one.
        for (const PendingLink &link : std::as_const(m_links))
            createLink(link);
        // Deepest first, so setting a child's time does not disturb its parent.
        std::sort(m_folders.begin(), m_folders.end(), [](const auto &a, const auto &b) {
            return a.relative.size() > b.relative.size();
        });
        for (const FolderAttributes &folder : std::as_const(m_folders)) {
            const DirHandle dir = m_rootDir.descend(folder.relative);
            if (!dir.isValid())
                continue;
            if (folder.mode)
                ::fchmod(dir.fd(), allowedFolderMode(*folder.mode, m_umask));
            if (folder.modified.isValid()) {
                const timespec times[2] = {{0, UTIME_OMIT}, toTimespec(folder.modified)};
                ::futimens(dir.fd(), times);
            }
        }
    }
    m_lastFolder = DirHandle();

    Status status;
    status.warnings = m_warnings;
    if (hr == E_ABORT) {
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
    status.warnings = m_warnings;
    return status;
}

} // namespace bc::sevenzip
