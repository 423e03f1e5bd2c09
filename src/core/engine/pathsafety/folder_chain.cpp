/*
 * Opens the chain of folders for a relative path below a held root, reusing the open handles of
 * the leading components that match the previous call and opening or making only the rest.
 * m_parts, m_folders and m_made always have the same length, index i describing the first i+1
 * components. m_path and m_pathKnown record where the last successful open() ended, so asking for
 * the same path again returns at once. A failed open() leaves the chain trimmed to the components
 * that did open, with m_pathKnown false.
 */
#include "core/engine/pathsafety/folder_chain.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::pathsafety {

namespace {

// Together, O_DIRECTORY and O_NOFOLLOW make openat fail when the last component is a link or no
// folder, so a link in the way is never followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

const DirHandle *FolderChain::open(const QString &relative, bool create, bool *blocked,
                                   const MadeFolder &made)
{
    if (blocked)
        *blocked = false;
    if (!m_root || !m_root->isValid())
        return nullptr;
    // Most entries go where the last one went.
    if (m_pathKnown && relative == m_path)
        return m_folders.empty() ? m_root : &m_folders.back();
    // Cleared before anything changes, so any early return below leaves no stale shortcut to
    // m_path.
    m_pathKnown = false;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype kept = 0;
    // Counts the leading components shared with the chain already held; for "a/b/c" after "a/b/d",
    // kept is 2 and only "c" is opened.
    while (kept < parts.size() && kept < m_parts.size() && parts.at(kept) == m_parts.at(kept))
        ++kept;
    m_parts.resize(kept);
    m_folders.resize(std::size_t(kept));
    m_made.resize(std::size_t(kept));
    for (qsizetype i = kept; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (!isPlainName(part))
            return nullptr;
        // Each component is opened relative to the one before it, so the whole path is resolved
        // one name at a time.
        const int parentFd = i == 0 ? m_root->fd() : m_folders.back().fd();
        const QByteArray native = nativeName(part);
        // In a folder this chain just made nothing can be yet: made first, not looked for.
        const bool fresh = create && i > 0 && m_made.back();
        bool madeHere = false;
        int fd = -1;
        if (!fresh)
            fd = ::openat(parentFd, native.constData(), kFolderFlags);
        // mkdir is tried only when the folder was missing, or straight away in a fresh folder;
        // EEXIST means something else made the name meanwhile, and the following openat still
        // refuses it unless it is a real folder.
        if (fd < 0 && (fresh || errno == ENOENT) && create) {
            if (::mkdirat(parentFd, native.constData(), 0777) == 0)
                madeHere = true;
            if (madeHere || errno == EEXIST)
                fd = ::openat(parentFd, native.constData(), kFolderFlags);
        }
        if (fd < 0) {
            // A file, a link or anything else that is no real folder.
            if (blocked)
                *blocked = errno == ENOTDIR || errno == ELOOP || errno == EEXIST;
            return nullptr;
        }
        m_parts.append(part);
        m_folders.emplace_back(fd);
        m_made.push_back(madeHere);
        // The callback gets m_parts joined, that is, the folder just made: "a/b" when "b" was made
        // inside "a".
        if (madeHere && made)
            made(m_parts.join(QLatin1Char('/')));
    }
    m_path = relative;
    m_pathKnown = true;
    return m_folders.empty() ? m_root : &m_folders.back();
}

void FolderChain::clear()
{
    m_pathKnown = false;
    m_parts.clear();
    m_folders.clear();
    m_made.clear();
}

} // namespace bc::pathsafety
