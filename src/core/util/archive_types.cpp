/*
 * Recognises archive types by their leading bytes, and holds the list of archive extensions the
 * program opens. detectArchiveType requires a regular file and reads exactly kSignatureBlock
 * bytes. It then tries 7z, rar 4, the prefix table in order, "MZ", the lzh/lha pattern and finally
 * the tar test. The first match sets the extension. Only the 7z and rar branches can return true.
 */
#include "core/util/archive_types.h"

#include "core/util/path_utils.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace bc {

namespace {

// Only this much of the file is looked at (the 7z test reads one more byte elsewhere).
constexpr qint64 kSignatureBlock = 100;

using Block = std::array<uint8_t, kSignatureBlock>;

bool startsWith(const Block &b, std::string_view magic)
{
    // Reads magic.size() bytes of the block; the longest magic is 24 bytes, well inside the
    // 100-byte block.
    for (size_t i = 0; i < magic.size(); ++i) {
        if (b[i] != static_cast<uint8_t>(magic[i]))
            return false;
    }
    return true;
}

// One row of the leading-byte table: the bytes to match and the dot-prefixed extension that
// detectArchiveType copies into its result.
struct PrefixRule
{
    std::string_view magic;
    const char *ext;
};

// Rows after 7z and rar 4 that only compare leading bytes, in the order they are tried.
constexpr std::array<PrefixRule, 12> kPrefixRules{{
    {std::string_view("PK\x03\x04", 4), ".zip"},
    {std::string_view("\x1F\x8B", 2), ".gz"},
    {std::string_view("\xFD"
                      "7zXZ\x00",
                      6),
     ".xz"},
    {std::string_view("BZh9", 4), ".bz2"},
    {std::string_view("070707", 6), ".cpio"},
    {std::string_view("MSWIM\x00\x00\x00", 8), ".wim"},
    {std::string_view("\x60\xEA", 2), ".arj"},
    {std::string_view("\x5D\x00\x00", 3), ".lzma"},
    {std::string_view("MSCF\x00\x00\x00\x00", 8), ".cab"},
    {std::string_view("\x1F\x9D\x90", 3), ".z"},
    {std::string_view("\xED\xAB\xEE\xDB", 4), ".rpm"},
    {std::string_view("!<arch>\ndebian-binary   ", 24), ".deb"},
}};

// The last fallback: the first byte is non-zero, and every later byte is either zero or at least
// 0x14.
bool looksLikeTar(const Block &b)
{
    if (b[0] == 0)
        return false;
    for (size_t i = 1; i < b.size(); ++i) {
        if (b[i] != 0 && b[i] < 0x14)
            return false;
    }
    return true;
}

// The byte at the start of a 7z archive's next header: 0x17 marks an encoded header.
std::optional<uint8_t> sevenZipNextHeaderByte(QFile &file, const Block &b)
{
    // The start header holds a little-endian 64-bit offset at byte 12. The next header lies at
    // that offset plus the 32-byte start header.
    const quint64 offset = qFromLittleEndian<quint64>(b.data() + 12);
    constexpr quint64 kStartHeaderSize = 32;
    // A damaged offset must not wrap around into a seek to a small position.
    if (offset > quint64(std::numeric_limits<qint64>::max()) - kStartHeaderSize)
        return std::nullopt;
    const qint64 pos = qint64(offset + kStartHeaderSize);
    // A position at or past the file's end is refused before any seek, so a bad offset gives no
    // byte instead of a failed read.
    if (pos >= file.size() || !file.seek(pos))
        return std::nullopt;
    char c = 0;
    if (file.read(&c, 1) != 1)
        return std::nullopt;
    return static_cast<uint8_t>(c);
}

} // namespace

const QStringList &archiveExtensions()
{
    // Built once, on the first call, and shared by every later caller.
    static const QStringList table{
        QStringLiteral("arc"),  QStringLiteral("7z"),  QStringLiteral("xz"),
        QStringLiteral("zip"),  QStringLiteral("gz"),  QStringLiteral("gzip"),
        QStringLiteral("tgz"),  QStringLiteral("bz2"), QStringLiteral("bzip2"),
        QStringLiteral("tbz2"), QStringLiteral("tbz"), QStringLiteral("tar"),
        QStringLiteral("wim"),  QStringLiteral("swm"), QStringLiteral("lzma"),
        QStringLiteral("rar"),  QStringLiteral("cab"), QStringLiteral("arj"),
        QStringLiteral("z"),    QStringLiteral("taz"), QStringLiteral("cpio"),
        QStringLiteral("rpm"),  QStringLiteral("deb"), QStringLiteral("lzh"),
        QStringLiteral("lha"),  QStringLiteral("chw"), QStringLiteral("hxs"),
        QStringLiteral("iso"),  QStringLiteral("msi")};
    return table;
}

bool isKnownArchiveExt(const QString &dotExt)
{
    // "zip" without a dot and a bare "." both give false; ".ZIP" is lowered to "zip" and found.
    if (!dotExt.startsWith(u'.'))
        return false;
    return archiveExtensions().contains(dotExt.mid(1).toLower());
}

bool isArchByExt(const QString &fileName)
{
    return isKnownArchiveExt(fileExtension(fileName));
}

bool detectArchiveType(const QString &path, QString &ext)
{
    // Set before any check, so every early return leaves the file's own extension in ext.
    ext = fileExtension(path);
    // Only regular files: reading a pipe or a device could block the caller for good.
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Block b{};
    // A file shorter than 100 bytes fails here, keeping its own extension.
    if (file.read(reinterpret_cast<char *>(b.data()), kSignatureBlock) != kSignatureBlock)
        return false;

    if (startsWith(b, std::string_view("7z\xBC\xAF\x27\x1C", 6))) {
        const std::optional<uint8_t> first = sevenZipNextHeaderByte(file, b);
        if (!first)
            return false;
        // The extension changes to ".7z" only once the header byte was read; otherwise the earlier
        // return keeps the file's own extension.
        ext = QStringLiteral(".7z");
        // True only when all the bits of 0x17 are set in the byte.
        return (*first & 0x17) == 0x17;
    }
    if (startsWith(b, std::string_view("Rar!\x1A\x07\x00", 7))) {
        ext = QStringLiteral(".rar");
        // Bit 0x80 of byte 10 decides the result.
        return (b[10] & 0x80) != 0;
    }
    for (const PrefixRule &rule : kPrefixRules) {
        if (startsWith(b, rule.magic)) {
            ext = QString::fromLatin1(rule.ext);
            return false;
        }
    }
    if (startsWith(b, "MZ")) {
        ext = QStringLiteral(".hxs");
        return false;
    }
    // Bytes 2, 3 and 6 must match, and byte 4 chooses between the two extensions; any other byte 4
    // falls through to the tar test.
    if (b[2] == '-' && b[3] == 'l' && b[6] == '-') {
        if (b[4] == 'z') {
            ext = QStringLiteral(".lzh");
            return false;
        }
        if (b[4] == 'h') {
            ext = QStringLiteral(".lha");
            return false;
        }
    }
    if (looksLikeTar(b))
        ext = QStringLiteral(".tar");
    return false;
}

} // namespace bc
