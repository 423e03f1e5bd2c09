#include "core/engine/sevenzip/extract_callback.h"

#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/pathsafety/path_safety.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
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
    m_rootFolders = pathsafety::FolderChain(&m_rootDir);
    m_umask = currentUmask();
    return Status::success();
}

Status ExtractCallback::prepareDirect(const QString &destination, const QString &conflicts,
                                      bool replaceFiles)
{
    m_replaceFiles = replaceFiles;
    const QFileInfo aside(conflicts);
    m_rootDir = DirHandle::open(QFileInfo(destination).canonicalFilePath());
    m_asideDir = DirHandle::open(aside.canonicalFilePath());
    if (!m_rootDir.isValid() || !m_asideDir.isValid())
        return Status::failure(Error::Io, tr("Cannot use the folder %1.").arg(destination));
    m_asideName = aside.fileName();
    m_partPrefix = QStringLiteral(".bc-%1-")
                       .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                       .toLatin1();
    // Nothing but the side folder: nothing of the user's to meet at the top.
    m_rootWasEmpty = m_rootDir.isEmpty(m_asideName);
    // One entry per item at most: seldom grown while the files are written (bounded, as a
    // few items may be chosen of a huge archive).
    const qsizetype expected = std::min<qsizetype>(m_archive.itemCount(), 1 << 17);
    if (replaceFiles) {
        m_replacements.reserve(std::size_t(expected));
    } else {
        m_madeFiles.reserve(std::size_t(expected));
    }
    m_rootFolders = pathsafety::FolderChain(&m_rootDir);
    m_asideFolders = pathsafety::FolderChain(&m_asideDir);
    m_umask = currentUmask();
    return Status::success();
}

void ExtractCallback::warn(const QString &text)
{
    m_warnings.append(text);
}

void ExtractCallback::noteIoError(const QString &text)
{
    ++m_ioErrors;
    if (m_firstError.isEmpty())
        m_firstError = text;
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
        m_item =
            m_archive.itemForWriting(index, index < m_kinds.size() ? m_kinds[index] : std::nullopt);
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

const DirHandle *ExtractCallback::folderFor(const QString &relative)
{
    // Entries mostly come folder by folder: the chains open only what differs from the
    // last path.
    if (!m_asideDir.isValid()) {
        m_lastFolderAside = false;
        return m_rootFolders.open(relative, true);
    }
    // A path that was blocked for the last entry still is: straight to the side folder.
    if (m_lastFolderAside && relative == m_lastAsidePath)
        return m_asideFolders.open(relative, true);
    m_lastFolderAside = false;
    // The side folder is no place for an entry of the archive: refused.
    if (relative.startsWith(m_asideName) &&
        (relative.size() == m_asideName.size() || relative.at(m_asideName.size()) == u'/'))
        return nullptr;
    bool blocked = false;
    const DirHandle *folder = m_rootFolders.open(
        relative, true, &blocked, [this](const QString &made) { m_madeFolders.insert(made); });
    if (!folder && blocked) {
        // A file, a link or anything else that is no real folder: the merge decides.
        folder = m_asideFolders.open(relative, true);
        m_lastFolderAside = true;
        m_lastAsidePath = relative;
    }
    return folder;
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
        if (!folderFor(*relative)) {
            warn(tr("Skipped the folder %1: it would lead outside the target folder or "
                    "cannot be created.")
                     .arg(m_item.path));
            return S_OK;
        }
        // A folder the user had keeps its own time and mode.
        const bool ours =
            !m_asideDir.isValid() || m_lastFolderAside || m_madeFolders.contains(*relative);
        if (ours && (m_item.has(ItemInfo::KnownModified) || m_item.posixMode)) {
            m_folders.append({*relative,
                              m_item.has(ItemInfo::KnownModified) ? m_item.modified : QDateTime(),
                              m_item.posixMode, m_lastFolderAside});
        }
        return S_OK;
    }
    const qsizetype slash = relative->lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash < 0 ? QString() : relative->left(slash);
    const QString name = relative->mid(slash + 1);
    const DirHandle *parent = folderFor(parentPath);
    if (!parent) {
        warn(tr("Skipped %1: its folder would lead outside the target folder or cannot be "
                "created.")
                 .arg(m_item.path));
        return S_OK;
    }
    if (m_item.isHardLink || (m_item.isSymLink && !m_item.linkTarget.isEmpty())) {
        m_links.append({*relative, m_item.linkTarget, m_item.isHardLink, m_lastFolderAside});
        return S_OK;
    }
    if (m_item.isSymLink) {
        m_linkStream = makeCom<MemoryOutStream>(kMaxLinkTargetSize);
        *outStream = m_linkStream.get();
        (*outStream)->AddRef();
        return S_OK;
    }
    m_fileIsAside = m_lastFolderAside;
    m_fileFolder = parent->fd();
    // "Overwrite" into a folder that was there: the file most likely exists already, so it
    // is written beside it at once rather than after a failed create and a look.
    if (m_replaceFiles && (!m_parentSeen || parentPath != *m_parentSeen)) {
        m_parentSeen = parentPath;
        m_parentWasThere =
            parentPath.isEmpty() ? !m_rootWasEmpty : !m_madeFolders.contains(parentPath);
    }
    const bool likelyTaken =
        m_replaceFiles && !m_fileIsAside && m_parentWasThere && !madeHere(*relative);
    if (likelyTaken ? !createReplacement(*parent, *relative)
                    : !createFile(*parent, name, *relative))
        return S_OK;
    m_fileStream = makeCom<FdOutStream>(m_file);
    *outStream = m_fileStream.get();
    (*outStream)->AddRef();
    return S_OK;
}

bool ExtractCallback::createFile(const DirHandle &parent, const QString &name,
                                 const QString &relative)
{
    // The exclusive create tells a free name without a look first.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    QByteArray native = nativeName(name);
    int fd = ::openat(parent.fd(), native.constData(), flags, createMode());
    if (fd < 0 && errno == EEXIST) {
        const bool direct = m_asideDir.isValid() && !m_fileIsAside;
        const EntryKind existing =
            direct && m_replaceFiles ? parent.kindOf(name) : EntryKind::Missing;
        if (direct && !madeHere(relative) &&
            (existing == EntryKind::File || existing == EntryKind::Link))
            return createReplacement(parent, relative);
        if (direct && !madeHere(relative)) {
            // Something of the user's: the entry goes aside, the merge decides.
            const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
            const QString parentPath = slash < 0 ? QString() : relative.left(slash);
            const DirHandle *asideFolder = m_asideFolders.open(parentPath, true);
            if (!asideFolder) {
                warn(tr("Skipped %1: its folder would lead outside the target folder or cannot "
                        "be created.")
                         .arg(m_item.path));
                return false;
            }
            m_fileIsAside = true;
            m_fileFolder = asideFolder->fd();
            return createFile(*asideFolder, name, relative);
        }
        // An earlier entry of the same name, or a link made in the way: never written
        // through, it is removed and the file made anew.
        if (parent.kindOf(name) == EntryKind::Folder) {
            warn(tr("Skipped %1: a folder of that name exists.").arg(m_item.path));
            return false;
        }
        ::unlinkat(parent.fd(), native.constData(), 0);
        fd = ::openat(parent.fd(), native.constData(), flags, createMode());
    }
    if (fd < 0) {
        noteIoError(
            tr("Cannot create %1: %2").arg(relative, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    m_file = fd;
    m_fileNative = std::move(native);
    if (m_asideDir.isValid())
        noteMade(relative, m_fileIsAside);
    return true;
}

bool ExtractCallback::createReplacement(const DirHandle &parent, const QString &relative)
{
    // A second entry of the same name is written beside it too: the commit renames in the
    // order written, so the later one wins without a lookup per file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The run's random part and a count: unique without a random number per file.
        QByteArray temp = m_partPrefix + QByteArray::number(m_partCount++, 16) + ".part";
        const int fd = ::openat(parent.fd(), temp.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode());
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        m_file = fd;
        m_fileNative = std::move(temp);
        m_fileReplaces = relative;
        return true;
    }
    noteIoError(tr("Cannot create %1: %2").arg(relative, QString::fromLocal8Bit(strerror(errno))));
    return false;
}

void ExtractCallback::noteMade(const QString &relative, bool aside)
{
    if (aside)
        m_asideFiles.insert(relative);
    else
        m_madeFiles.push_back(relative);
}

bool ExtractCallback::madeHere(const QString &relative)
{
    for (; m_madeFilesIndexed < m_madeFiles.size(); ++m_madeFilesIndexed)
        m_madeFileSet.insert(m_madeFiles[m_madeFilesIndexed]);
    return m_madeFileSet.contains(relative);
}

void ExtractCallback::forgetMade(const QString &relative)
{
    m_asideFiles.remove(relative);
    // The file given up is the one noted last.
    if (m_madeFiles.empty() || m_madeFiles.back() != relative)
        return;
    if (m_madeFilesIndexed == m_madeFiles.size()) {
        m_madeFileSet.remove(relative);
        --m_madeFilesIndexed;
    }
    m_madeFiles.pop_back();
}

void ExtractCallback::indexReplacements()
{
    if (m_indexedReplacements == m_replacements.size())
        return;
    m_replacementAt.reserve(qsizetype(m_replacements.size()));
    pathsafety::FolderChain folders(&m_rootDir);
    for (std::size_t i = m_indexedReplacements; i < m_replacements.size(); ++i) {
        Replacement &replacement = m_replacements[i];
        if (replacement.temp.isEmpty())
            continue;
        const auto it = m_replacementAt.find(replacement.relative);
        if (it == m_replacementAt.end()) {
            m_replacementAt.insert(replacement.relative, i);
            continue;
        }
        // An earlier entry of the same name: it gives way, as it would at the commit.
        Replacement &earlier = m_replacements[*it];
        const qsizetype slash = earlier.relative.lastIndexOf(QLatin1Char('/'));
        if (const DirHandle *parent =
                folders.open(slash < 0 ? QString() : earlier.relative.left(slash), false))
            ::unlinkat(parent->fd(), earlier.temp.constData(), 0);
        earlier.temp.clear();
        *it = i;
    }
    m_indexedReplacements = m_replacements.size();
}

bool ExtractCallback::modeSetAtCreate() const
{
    if (!m_item.posixMode)
        return false;
    const mode_t wanted = allowedFileMode(*m_item.posixMode, m_umask);
    return (wanted & m_umask) == 0;
}

mode_t ExtractCallback::createMode() const
{
    // The create takes away what the umask holds, which leaves a mode made by
    // allowedFileMode() whole unless the umask holds owner bits it keeps: then a chmod
    // follows the writes. A new file is open for writing whatever mode it is made with.
    return modeSetAtCreate() ? allowedFileMode(*m_item.posixMode, m_umask) : 0666;
}

QString ExtractCallback::replacementOf(const QString &relative)
{
    indexReplacements();
    const auto it = m_replacementAt.constFind(relative);
    return it == m_replacementAt.cend() ? QString() : QString::fromLatin1(m_replacements[*it].temp);
}

void ExtractCallback::dropReplacement(const DirHandle &parent, const QString &relative)
{
    indexReplacements();
    const auto it = m_replacementAt.constFind(relative);
    if (it == m_replacementAt.cend())
        return;
    ::unlinkat(parent.fd(), m_replacements[*it].temp.constData(), 0);
    m_replacements[*it].temp.clear();
    m_replacementAt.erase(it);
}

void ExtractCallback::closeCurrent(bool keep)
{
    if (m_file >= 0) {
        bool writeFailed = m_fileStream && m_fileStream->failed();
        if (keep && !writeFailed) {
            // On the open file: the time must come after the last write, and a path could
            // meanwhile name something else.
            if (m_item.has(ItemInfo::KnownModified)) {
                const timespec times[2] = {{0, UTIME_OMIT}, toTimespec(m_item.modified)};
                ::futimens(m_file, times);
            }
            if (m_item.posixMode && !modeSetAtCreate())
                ::fchmod(m_file, allowedFileMode(*m_item.posixMode, m_umask));
        }
        // A close can report a write the disk refused late.
        if (::close(m_file) != 0 && keep)
            writeFailed = true;
        m_file = -1;
        if (writeFailed)
            noteIoError(tr("Cannot write %1.").arg(m_currentRelative));
        // A damaged or unwritten item leaves nothing behind, not even a part.
        if (!keep || writeFailed) {
            ::unlinkat(m_fileFolder, m_fileNative.constData(), 0);
            if (m_fileReplaces.isEmpty())
                forgetMade(m_currentRelative);
        } else if (!m_fileReplaces.isEmpty()) {
            m_replacements.push_back({m_fileReplaces, m_fileNative});
        }
        m_fileReplaces.clear();
        m_fileStream.reset();
        m_fileFolder = -1;
    }
    if (m_linkStream) {
        if (keep)
            m_links.append({m_currentRelative, QString::fromUtf8(m_linkStream->data()), false,
                            m_lastFolderAside});
        m_linkStream.reset();
    }
    m_haveItem = false;
}

HRESULT ExtractCallback::SetOperationResult(std::int32_t opRes)
{
    const bool ok = opRes == kOpOk;
    if (!ok && m_haveItem)
        m_failures.note(opRes, m_item);
    closeCurrent(ok);
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

void ExtractCallback::createLink(const PendingLink &link)
{
    const qsizetype slash = link.relative.lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash < 0 ? QString() : link.relative.left(slash);
    const QString name = link.relative.mid(slash + 1);
    bool aside = link.aside;
    DirHandle parent = rootFor(aside).descend(parentPath);
    // Links come after every file: a file of the same name written beside the user's
    // gives way, as one written in place does.
    if (!aside)
        dropReplacement(parent, link.relative);
    EntryKind existing = parent.kindOf(name);
    if (!aside && m_asideDir.isValid() && existing != EntryKind::Missing &&
        !madeHere(link.relative)) {
        // Something of the user's is at the name: the link goes aside for the merge, which
        // checks it again where it lands.
        aside = true;
        parent = m_asideDir.descend(parentPath, true);
        existing = parent.kindOf(name);
    }
    if (!parent.isValid() || existing == EntryKind::Folder) {
        warn(tr("Skipped the link %1: a folder of that name exists.").arg(link.relative));
        return;
    }
    const DirHandle &root = rootFor(aside);
    const QByteArray native = nativeName(name);
    if (link.hard) {
        // A hard link names an earlier entry of the same archive; it becomes a copy, read
        // and written without following any link.
        const std::optional<QString> source = safeRelativePath(link.target);
        const bool sourceAside = source && m_asideFiles.contains(*source);
        const QString sourceTemp = source ? replacementOf(*source) : QString();
        const bool known = source && (!m_asideDir.isValid() || sourceAside ||
                                      !sourceTemp.isEmpty() || madeHere(*source));
        const qsizetype sourceSlash = source ? source->lastIndexOf(QLatin1Char('/')) : -1;
        const DirHandle sourceFolder =
            known ? rootFor(sourceAside)
                        .descend(sourceSlash < 0 ? QString() : source->left(sourceSlash))
                  : DirHandle();
        const QString sourceName = !sourceTemp.isEmpty() ? sourceTemp
                                   : source              ? source->mid(sourceSlash + 1)
                                                         : QString();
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
        else if (m_asideDir.isValid())
            noteMade(link.relative, aside);
        return;
    }
    if (!isSafeLinkTarget(root, link.relative, link.target)) {
        warn(tr("Skipped the link %1: its target %2 points outside the target folder.")
                 .arg(link.relative, link.target));
        return;
    }
    if (existing != EntryKind::Missing)
        ::unlinkat(parent.fd(), native.constData(), 0);
    if (::symlinkat(QFile::encodeName(link.target).constData(), parent.fd(), native.constData()) !=
        0)
        warn(tr("Cannot create the link %1.").arg(link.relative));
    else if (m_asideDir.isValid())
        noteMade(link.relative, aside);
}

Status ExtractCallback::finish(HRESULT hr)
{
    closeCurrent(false);
    // Links may now change the tree: what is opened from here on is opened anew.
    m_rootFolders.clear();
    m_asideFolders.clear();
    if (m_rootDir.isValid() && hr == S_OK) {
        // Links only once every file is written, so no entry is written through one.
        for (const PendingLink &link : std::as_const(m_links))
            createLink(link);
        // Deepest first, so setting a child's time does not disturb its parent; siblings
        // next to each other, so their parent is opened once.
        const auto depth = [](const QString &path) { return path.count(QLatin1Char('/')); };
        std::sort(m_folders.begin(), m_folders.end(), [&](const auto &a, const auto &b) {
            const qsizetype da = depth(a.relative);
            const qsizetype db = depth(b.relative);
            if (da != db)
                return da > db;
            if (a.aside != b.aside)
                return a.aside < b.aside;
            return a.relative < b.relative;
        });
        DirHandle parent;
        QString parentPath;
        bool parentAside = false;
        for (const FolderAttributes &folder : std::as_const(m_folders)) {
            const qsizetype slash = folder.relative.lastIndexOf(QLatin1Char('/'));
            const QString wanted = slash < 0 ? QString() : folder.relative.left(slash);
            if (!parent.isValid() || wanted != parentPath || folder.aside != parentAside) {
                parent = rootFor(folder.aside).descend(wanted);
                parentPath = wanted;
                parentAside = folder.aside;
            }
            const DirHandle dir = parent.child(folder.relative.mid(slash + 1));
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

    Status status = m_failures.outcome(hr, m_password);
    // A disk error is the user's to mend, not the archive's fault.
    const bool stopped = hr == E_ABORT || hr == E_OUTOFMEMORY;
    if (m_ioErrors && !stopped && (hr != S_OK || status.ok()))
        status = Status::failure(Error::Io, m_firstError);
    status.warnings = m_warnings;
    return status;
}

void ExtractCallback::discardWritten()
{
    if (!m_asideDir.isValid())
        return;
    closeCurrent(false);
    // Each parent is opened anew without following links, so nothing outside is touched;
    // sorted, a folder's entries are removed through one handle.
    pathsafety::FolderChain folders(&m_rootDir);
    const auto removeAll = [&](QStringList paths, const auto &nameOf, int flags) {
        std::sort(paths.begin(), paths.end());
        for (const QString &relative : std::as_const(paths)) {
            const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
            const DirHandle *parent =
                folders.open(slash < 0 ? QString() : relative.left(slash), false);
            if (parent)
                ::unlinkat(parent->fd(), nativeName(nameOf(relative, slash)).constData(), flags);
        }
    };
    const auto ownName = [](const QString &relative, qsizetype slash) {
        return relative.mid(slash + 1);
    };
    removeAll(QStringList(m_madeFiles.cbegin(), m_madeFiles.cend()), ownName, 0);
    m_madeFiles.clear();
    m_madeFileSet.clear();
    m_madeFilesIndexed = 0;
    for (const Replacement &replacement : m_replacements) {
        const qsizetype slash = replacement.relative.lastIndexOf(QLatin1Char('/'));
        const DirHandle *parent =
            replacement.temp.isEmpty()
                ? nullptr
                : folders.open(slash < 0 ? QString() : replacement.relative.left(slash), false);
        if (parent)
            ::unlinkat(parent->fd(), replacement.temp.constData(), 0);
    }
    m_replacements.clear();
    m_replacementAt.clear();
    m_indexedReplacements = 0;
    // Deepest first; a folder that holds anything else stays.
    QStringList made(m_madeFolders.cbegin(), m_madeFolders.cend());
    std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    folders.clear();
    for (const QString &relative : std::as_const(made)) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        const DirHandle *parent = folders.open(slash < 0 ? QString() : relative.left(slash), false);
        if (parent)
            ::unlinkat(parent->fd(), nativeName(relative.mid(slash + 1)).constData(), AT_REMOVEDIR);
    }
    m_madeFolders.clear();
}

QStringList ExtractCallback::commitReplacements()
{
    QStringList failures;
    // Opened anew: the links the run made are in the tree now, and never passed. In the
    // order written, a folder's files mostly come together.
    pathsafety::FolderChain folders(&m_rootDir);
    for (const Replacement &replacement : m_replacements) {
        if (replacement.temp.isEmpty())
            continue;
        const QString &relative = replacement.relative;
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        const DirHandle *parent = folders.open(slash < 0 ? QString() : relative.left(slash), false);
        const QByteArray &temp = replacement.temp;
        // A rename replaces a file, a link or anything else at the name but a folder,
        // and never writes through it.
        const QString name = relative.mid(slash + 1);
        if (parent && ::renameat(parent->fd(), temp.constData(), parent->fd(),
                                 nativeName(name).constData()) == 0)
            continue;
        // A folder of that name: never replaced by a file, the merge tells the user.
        const bool folderThere = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST;
        const DirHandle *aside =
            parent && folderThere
                ? m_asideFolders.open(slash < 0 ? QString() : relative.left(slash), true)
                : nullptr;
        // Only this run's entries are aside: a later one of the same name wins there too.
        if (aside && pathsafety::moveAt(*parent, QFile::decodeName(temp), *aside, name, true))
            continue;
        failures << tr("Cannot replace %1.").arg(relative);
        if (parent)
            ::unlinkat(parent->fd(), temp.constData(), 0);
    }
    m_replacements.clear();
    m_replacementAt.clear();
    m_indexedReplacements = 0;
    m_asideFolders.clear();
    return failures;
}

} // namespace bc::sevenzip
