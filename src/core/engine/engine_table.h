#pragma once

#include <QString>
#include <optional>

namespace bc::engine {

// What is done to an archive.
enum class ArchiveOperation
{
    List,
    Test,
    Extract,
    Add,
    Delete,
    Rename,
    Comment,
};

// Which engine does it: the console archiver `arc` or the 7-Zip library.
enum class Backend
{
    Console,
    Library,
};

// The one rule for which engine runs an operation on an archive, by the archive's
// extension (any case). `Add` is asked with the chosen type as a name (".rar", "x.7z").
// No value: the operation does not exist for that type (comments outside ".arc").
std::optional<Backend> backendFor(ArchiveOperation operation, const QString &archiveName);

// A tar packed by a one-stream compressor (".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tbz",
// ".tar.xz", ".txz", ".tar.zst", ".tzst", ".tar.Z", ".taz"; any case). The library lists,
// tests and extracts the tar's tree; such an archive is read-only (the library writes no
// chain of formats).
bool isCompressedTar(const QString &archiveName);
// The length of that ending in the name (7 for "a.tar.gz"); 0 when it has none.
qsizetype compressedTarEndingLength(const QString &archiveName);

// Archives holding one nameless stream (".bz2", ".gz", but not a compressed tar) are
// extracted whole by the library, even when the window shows them with an entry selected.
bool extractedWhole(const QString &archiveName);

// Formats whose one entry has no stored name (by the signature's extension: ".xz",
// ".bz2", ".gz"): the listing names it after the archive.
bool hasNamelessStream(const QString &formatExtension);

} // namespace bc::engine
