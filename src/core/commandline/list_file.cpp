/*
 * Reads, decodes, encodes and rewrites the list files that the file manager's extension names on
 * the command line. readListFile opens the path without following a link or blocking, checks type,
 * owner and size through fstat, reads the bytes and passes them to decodeListFile. decodeListFile
 * picks the encoding from a byte-order mark and splits the text into non-empty lines within
 * ListFileLimits. The resulting ListFile records its encoding and its first line break, so
 * rewriteListFile can encode new lines the same way through encodeListFile. It writes them to a
 * fresh hidden file in the same folder and renames that file over the original.
 */
#include "core/commandline/list_file.h"

#include "core/commandline/command_line_texts.h"
#include "core/util/temp_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc::commandline {

namespace {

void setError(QString *error, const QString &text)
{
    // Callers may pass a null pointer when they only need success or failure; the message is then
    // dropped.
    if (error)
        *error = text;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The encoding found at the start of the bytes, paired with the number of mark bytes to skip
// before decoding.
struct Bom
{
    ListFileEncoding encoding;
    qsizetype length;
};

// Without any of the three marks the bytes count as plain UTF-8 and nothing is skipped.
Bom detectBom(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {ListFileEncoding::Utf8WithBom, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {ListFileEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {ListFileEncoding::Utf16BE, 2};
    return {ListFileEncoding::Utf8, 0};
}

// Both UTF-8 variants use the same converter; their mark is stripped separately through
// Bom::length.
QStringConverter::Encoding converterEncoding(ListFileEncoding encoding)
{
    switch (encoding) {
    case ListFileEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case ListFileEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case ListFileEncoding::Utf8:
    case ListFileEncoding::Utf8WithBom:
        break;
    }
    return QStringConverter::Utf8;
}

// The mark put back in front of the encoded text, so a rewritten file keeps the mark it was read
// with; plain UTF-8 gets none.
QByteArray bomBytes(ListFileEncoding encoding)
{
    switch (encoding) {
    case ListFileEncoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF", 3);
    case ListFileEncoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case ListFileEncoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case ListFileEncoding::Utf8:
        break;
    }
    return {};
}

// The UTF-16 decoder passes unpaired surrogates through; a name made of them is not text.
bool hasUnpairedSurrogate(const QString &text)
{
    // A high surrogate followed by a low one is a valid pair, and both are stepped over. Example:
    // a high at index 3 and a low at 4 leave i at 5 after the loop's increment.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// CR, tab and the other C0 and C1 controls all fall in Other_Control. A lone CR that the splitter
// leaves inside a line is therefore caught here.
bool hasControlCharacter(QStringView line)
{
    for (QChar c : line)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString errnoText(int code)
{
    return qt_error_string(code);
}

} // namespace

std::optional<ListFile> decodeListFile(const QByteArray &bytes, const QString &path,
                                       const ListFileLimits &limits, QString *error)
{
    const QString shown = nativePath(path);
    // The size is checked before decoding, so an oversized buffer costs no conversion.
    if (bytes.size() > limits.maxBytes) {
        setError(error, CommandLine::tr("The list file %1 is larger than %2 bytes.")
                            .arg(shown)
                            .arg(limits.maxBytes));
        return std::nullopt;
    }
    const Bom bom = detectBom(bytes);
    // Stateless keeps nothing for a later call. ConvertInitialBom makes a second mark after the
    // stripped one a character instead of dropping it silently.
    QStringDecoder decoder(converterEncoding(bom.encoding),
                           QStringConverter::Flag::Stateless |
                               QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(bom.length));
    // The decoder keeps a trailing odd byte of UTF-16 to itself instead of failing.
    const bool wide =
        bom.encoding == ListFileEncoding::Utf16LE || bom.encoding == ListFileEncoding::Utf16BE;
    // Example: FF FE followed by 5 bytes leaves an odd count, so one byte would be held back
    // unseen; the file is refused instead.
    const bool oddLength = wide && (bytes.size() - bom.length) % 2 != 0;
    if (oddLength || decoder.hasError() || hasUnpairedSurrogate(text)) {
        setError(error,
                 CommandLine::tr("The list file %1 is not valid UTF-8 or UTF-16 text.").arg(shown));
        return std::nullopt;
    }

    ListFile file;
    file.path = path;
    file.encoding = bom.encoding;
    // breakSeen lets the first line break found decide lineBreak; a file without any keeps the
    // ListFile default.
    bool breakSeen = false;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        // end < text.size() means only a CR directly before a found LF counts. A CR at the very
        // end of a file without a final LF stays in the line.
        const bool crlf = end > start && text.at(end - 1) == u'\r' && end < text.size();
        // A last line without an LF has end == text.size(), so it cannot set the line break.
        if (!breakSeen && end < text.size()) {
            file.lineBreak = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            breakSeen = true;
        }
        // Example: for "a\r\nb" the LF is at 2 and crlf is true, so the line is the 1 character
        // "a" from 0; start then moves to 3.
        const QStringView line = QStringView(text).sliced(start, end - start - (crlf ? 1 : 0));
        start = next;
        ++lineNumber;
        // Empty lines are skipped but still counted, so the line numbers in messages match the
        // file.
        if (line.isEmpty())
            continue;
        // The limit is compared with the lines kept so far, so empty lines never count toward
        // maxLines.
        if (file.lines.size() >= limits.maxLines) {
            setError(error, CommandLine::tr("The list file %1 has more than %2 lines.")
                                .arg(shown)
                                .arg(limits.maxLines));
            return std::nullopt;
        }
        if (line.size() > limits.maxLineLength) {
            setError(error,
                     CommandLine::tr("Line %1 of the list file %2 is longer than %3 characters.")
                         .arg(lineNumber)
                         .arg(shown)
                         .arg(limits.maxLineLength));
            return std::nullopt;
        }
        if (hasControlCharacter(line)) {
            setError(error,
                     CommandLine::tr("Line %1 of the list file %2 holds a control character.")
                         .arg(lineNumber)
                         .arg(shown));
            return std::nullopt;
        }
        file.lines << line.toString();
    }
    return file;
}

QByteArray encodeListFile(const QStringList &lines, ListFileEncoding encoding,
                          const QString &lineBreak)
{
    QString text;
    // Every line, the last one included, is followed by lineBreak. An empty list gives just the
    // mark, if the encoding has one.
    for (const QString &line : lines)
        text += line + lineBreak;
    QStringEncoder encoder(converterEncoding(encoding));
    // The encoder is made without a flag to write a mark, so bomBytes supplies the only one.
    return bomBytes(encoding) + QByteArray(encoder.encode(text));
}

std::optional<ListFile> readListFile(const QString &path, QString *error,
                                     const ListFileLimits &limits)
{
    // Everything from open to close goes through one descriptor, so the file that is checked is
    // the file that is read.
    const QString shown = nativePath(path);
    // Not blocking: a FIFO put in the file's place must not hang the start.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // O_NOFOLLOW makes open fail with ELOOP when the last component is a symbolic link, which
        // is reported as a link.
        if (code == ENOENT)
            setError(error, CommandLine::tr("The list file %1 does not exist.").arg(shown));
        else if (code == ELOOP)
            setError(error,
                     CommandLine::tr("The list file %1 is a link; it is not read.").arg(shown));
        else
            setError(
                error,
                CommandLine::tr("The list file %1 cannot be read: %2").arg(shown, errnoText(code)));
        return std::nullopt;
    }
    struct stat st
    {};
    QByteArray bytes;
    QString refusal;
    // Each check only sets refusal instead of returning, so the single close below runs on every
    // path.
    if (::fstat(fd, &st) != 0) {
        refusal =
            CommandLine::tr("The list file %1 cannot be read: %2").arg(shown, errnoText(errno));
    } else if (!S_ISREG(st.st_mode)) {
        refusal = CommandLine::tr("The list file %1 is not a plain file.").arg(shown);
    } else if (st.st_uid != ::geteuid()) {
        refusal =
            CommandLine::tr("The list file %1 does not belong to you; it is not read.").arg(shown);
    } else if (st.st_size > limits.maxBytes) {
        refusal = CommandLine::tr("The list file %1 is larger than %2 bytes.")
                      .arg(shown)
                      .arg(limits.maxBytes);
    } else {
        // One byte more than allowed tells a file that grew after fstat.
        bytes.resize(qsizetype(st.st_size) + 1);
        // Example: st_size 10 gives an 11-byte buffer. Reading 11 bytes means the file grew, and
        // it is refused. Reading fewer than 10 keeps what arrived, after the truncate.
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                refusal = CommandLine::tr("The list file %1 cannot be read: %2")
                              .arg(shown, errnoText(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        if (refusal.isEmpty() && got > st.st_size)
            refusal = CommandLine::tr("The list file %1 changed while it was read.").arg(shown);
    }
    ::close(fd);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return std::nullopt;
    }
    // Decoding applies the same limits again, together with the encoding and per-line checks.
    return decodeListFile(bytes, path, limits, error);
}

bool rewriteListFile(const ListFile &file, const QStringList &lines, QString *error)
{
    const QString shown = nativePath(file.path);
    // Encoding happens before anything touches the disk. The temporary file is made in the list
    // file's own folder, so the rename stays on one file system.
    const QByteArray bytes = encodeListFile(lines, file.encoding, file.lineBreak);
    const QString folder = QFileInfo(file.path).absolutePath();
    QByteArray work;
    int fd = -1;
    // Up to 100 random names are tried. O_EXCL fails with EEXIST on any existing entry of that
    // name, a link included, and another name is tried; any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        work = QFile::encodeName(folder + QStringLiteral("/.") + randomNameChars(8) +
                                 QStringLiteral(".lst-new"));
        // Mode 0600 gives access to the owner only.
        fd = ::open(work.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno here is still the one from the last failed open.
    if (fd < 0) {
        setError(
            error,
            CommandLine::tr("The list file %1 cannot be written: %2").arg(shown, errnoText(errno)));
        return false;
    }
    qsizetype written = 0;
    int failure = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as EIO.
            failure = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    // fsync comes before the rename, so the list file's name never points to content that has not
    // reached the disk. The first failure seen is the one reported.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    // rename() replaces the directory entry itself: a link there is not followed.
    if (failure == 0 && ::rename(work.constData(), QFile::encodeName(file.path).constData()) != 0)
        failure = errno;
    // The rename is the only step that touches the list file itself. On any failure the temporary
    // file is removed and the old content stays.
    if (failure != 0) {
        ::unlink(work.constData());
        setError(error, CommandLine::tr("The list file %1 cannot be written: %2")
                            .arg(shown, errnoText(failure)));
        return false;
    }
    return true;
}

} // namespace bc::commandline
