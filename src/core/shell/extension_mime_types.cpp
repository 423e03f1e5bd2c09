/*
 * Maps an archive extension to the MIME types the program registers for it, from a fixed table
 * built once on the first call. The extension is lowered before lookup, so case does not matter.
 * An unknown extension yields an empty list, so archiveMimeTypes simply adds nothing for it.
 */
#include "core/shell/extension_mime_types.h"

#include "core/shell/shell_names.h"

#include <QHash>

namespace bc::shell {

// A function-local static, initialised thread-safely on first use. Each entry holds one type;
// several extensions share a type (gz and gzip, bz2 and bzip2, tbz2 and tbz, wim and swm, lzh and
// lha), and archiveMimeTypes lists each type once.
QStringList mimeTypesForExtension(const QString &ext)
{
    // Fixed rather than asked of QMimeDatabase: the answer must not depend on which MIME
    // database a process happens to find, and the removal of an association must name the
    // same types its setting named.
    static const QHash<QString, QStringList> types{
        {QStringLiteral("arc"), {kArcMimeType}},
        {QStringLiteral("7z"), {QStringLiteral("application/x-7z-compressed")}},
        {QStringLiteral("xz"), {QStringLiteral("application/x-xz")}},
        {QStringLiteral("zip"), {QStringLiteral("application/zip")}},
        {QStringLiteral("gz"), {QStringLiteral("application/gzip")}},
        {QStringLiteral("gzip"), {QStringLiteral("application/gzip")}},
        {QStringLiteral("tgz"), {QStringLiteral("application/x-compressed-tar")}},
        {QStringLiteral("bz2"), {QStringLiteral("application/x-bzip")}},
        {QStringLiteral("bzip2"), {QStringLiteral("application/x-bzip")}},
        {QStringLiteral("tbz2"), {QStringLiteral("application/x-bzip-compressed-tar")}},
        {QStringLiteral("tbz"), {QStringLiteral("application/x-bzip-compressed-tar")}},
        {QStringLiteral("tar"), {QStringLiteral("application/x-tar")}},
        {QStringLiteral("wim"), {QStringLiteral("application/x-ms-wim")}},
        {QStringLiteral("swm"), {QStringLiteral("application/x-ms-wim")}},
        {QStringLiteral("lzma"), {QStringLiteral("application/x-lzma")}},
        {QStringLiteral("rar"), {QStringLiteral("application/vnd.rar")}},
        {QStringLiteral("cab"), {QStringLiteral("application/vnd.ms-cab-compressed")}},
        {QStringLiteral("arj"), {QStringLiteral("application/x-arj")}},
        {QStringLiteral("z"), {QStringLiteral("application/x-compress")}},
        {QStringLiteral("taz"), {QStringLiteral("application/x-tarz")}},
        {QStringLiteral("cpio"), {QStringLiteral("application/x-cpio")}},
        {QStringLiteral("rpm"), {QStringLiteral("application/x-rpm")}},
        {QStringLiteral("deb"), {QStringLiteral("application/vnd.debian.binary-package")}},
        {QStringLiteral("lzh"), {QStringLiteral("application/x-lha")}},
        {QStringLiteral("lha"), {QStringLiteral("application/x-lha")}},
        {QStringLiteral("iso"), {QStringLiteral("application/x-cd-image")}},
        {QStringLiteral("msi"), {QStringLiteral("application/x-msi")}},
    };
    // QHash::value returns an empty list for a missing key; e.g. "ZIP" finds application/zip,
    // while "abc" finds nothing.
    return types.value(ext.toLower());
}

} // namespace bc::shell
