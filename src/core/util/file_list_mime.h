#pragma once

#include <QStringList>

class QMimeData;

namespace bc {

// The MIME type file managers read a copied file list from ("copy" + URIs).
inline constexpr char kGnomeCopiedFilesMime[] = "x-special/gnome-copied-files";

// A new mime data object holding `paths` as text/uri-list and as a "copy" entry of
// x-special/gnome-copied-files. Empty paths are left out; the caller owns the object.
QMimeData *fileListMimeData(const QStringList &paths);

// The local paths of a file list on the clipboard or in a drop (text/uri-list first,
// else the gnome list); empty when there is none.
QStringList fileListFromMimeData(const QMimeData *mime);

} // namespace bc
