#pragma once

// The folders of the last path opened below a root, each held open. Extracted entries
// mostly come folder by folder, and the next folder is mostly a sibling or a child of
// the last: only the components that differ are opened, one plain name at a time and
// never through a link, like DirHandle::descend().

#include "core/engine/pathsafety/dir_handle.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace bc::pathsafety {

class FolderChain
{
public:
    // Called with the relative path of each folder the chain makes.
    using MadeFolder = std::function<void(const QString &relative)>;

    FolderChain() = default;
    explicit FolderChain(const DirHandle *root) : m_root(root) {}

    // The folder at `relative` ("" for the root), made when missing and `create` is set.
    // Null when a component is not a plain name or anything but a real folder is in the
    // way; *blocked (when given) then tells whether something of that kind sits there
    // rather than the name being refused or the folder impossible to make.
    const DirHandle *open(const QString &relative, bool create, bool *blocked = nullptr,
                          const MadeFolder &made = {});
    // Forgets every held folder (before anything of the tree is changed other than by
    // open() itself).
    void clear();

private:
    const DirHandle *m_root = nullptr;
    QStringList m_parts;
    QString m_path; // m_parts joined, when the last open() ended there
    bool m_pathKnown = false;
    std::vector<DirHandle> m_folders; // m_folders[i] is m_parts[0..i]
    std::vector<bool> m_made;         // made by this chain: its children cannot exist yet
};

} // namespace bc::pathsafety
