#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace bc::commandline {

// How a list file's text was stored; it is written back the same way.
enum class ListFileEncoding
{
    Utf8,        // no byte-order mark
    Utf8WithBom, // EF BB BF
    Utf16LE,     // FF FE
    Utf16BE,     // FE FF
};

// Bounds that keep a hostile list file from costing more than a refusal. A list a file
// manager writes for a selection stays far below them.
struct ListFileLimits
{
    qint64 maxBytes = 32 * 1024 * 1024;
    int maxLines = 500000;
    int maxLineLength = 4096; // characters; the longest path the system accepts
};

struct ListFile
{
    QString path;
    ListFileEncoding encoding = ListFileEncoding::Utf8;
    QString lineBreak = QStringLiteral("\r\n"); // the first one found in the file
    QStringList lines;                          // without line breaks; empty lines left out
};

// The text of a list file: a byte-order mark chooses UTF-8 or UTF-16, without one the
// bytes are UTF-8. Lines end with LF or CR LF; a lone CR stays in its line. Refused (with
// the reason in `error`): bytes that are not valid in the encoding, too many lines, a line
// that is too long, a control character in a line.
std::optional<ListFile> decodeListFile(const QByteArray &bytes, const QString &path,
                                       const ListFileLimits &limits, QString *error);
QByteArray encodeListFile(const QStringList &lines, ListFileEncoding encoding,
                          const QString &lineBreak);

// Reads the list file at `path`: only a regular file owned by this user and no larger than
// the limit; a link in its place is refused, never followed. Every refusal gives one
// message naming the file.
std::optional<ListFile> readListFile(const QString &path, QString *error,
                                     const ListFileLimits &limits = {});

// Replaces the file's content by `lines`, in the encoding it was read in. The new text is
// written to a fresh file beside it, which then takes the list file's name: a link planted
// in its place is replaced, never followed, and a failure leaves the old file whole.
bool rewriteListFile(const ListFile &file, const QStringList &lines, QString *error);

} // namespace bc::commandline
