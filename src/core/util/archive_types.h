#pragma once

#include <QString>
#include <QStringList>

namespace bc {

// The archive extensions the program opens, lower case, without the dot, in menu order.
const QStringList &archiveExtensions();

// True when `dotExt` (".ZIP", ".7z") is, lower-cased, a dot and an entry of the table.
bool isKnownArchiveExt(const QString &dotExt);

// True when the extension of `fileName` is a known archive extension.
bool isArchByExt(const QString &fileName);

// Reads the first bytes of `path` and sets `ext` to the extension its signature stands
// for, or to the file's own extension when no signature matches (also for files shorter
// than the signature block and files that cannot be read). Returns true when the headers
// are marked as encoded (7z: encrypted or merely compressed; rar 4: password flag).
// Never throws; safe on any thread.
bool detectArchiveType(const QString &path, QString &ext);

} // namespace bc
