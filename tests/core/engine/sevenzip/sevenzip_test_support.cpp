/*
 * Test helpers for the 7-Zip engine. They run external programs such as 7zz, write and read files,
 * build a fixed sample tree, parse `-slt` listings into key/value entries, and compare two folder
 * trees. TarBuilder and makeRawNameZip assemble tar and zip archives byte by byte, so tests can
 * craft names, types and attributes of their own choosing. The code page helpers and filesBelow
 * support checks on extracted names and files.
 */
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include "core/charset/code_pages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace bc::sevenzip::testing {

// Returns a default ProcessResult if the program does not start within 10 s or does not finish
// within 120 s; in the timeout case the process is killed first. TZ=UTC keeps printed times
// independent of the machine's zone.
ProcessResult runProgram(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    ProcessResult result;
    if (!process.waitForStarted(10000))
        return result;
    // Closing stdin means a program that reads input sees end-of-file instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // Output and errors arrive on one merged channel, so this is both together.
    result.output = process.readAll();
    // A crashed program reports -1 rather than its meaningless exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ProcessResult run7zz(const QStringList &args, const QString &workDir)
{
    return runProgram(QStringLiteral("7zz"), args, workDir);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are made first; a failure there shows up as the open below failing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Succeeds only if every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample covers an empty file, a binary file, nested folders, a non-ASCII name and an empty
// folder.
void makeSampleTree(const QString &root)
{
    writeFile(root + "/readme.txt", "Brindlecap sample text\n");
    writeFile(root + "/empty.dat", QByteArray());
    QByteArray binary(96 * 1024, Qt::Uninitialized);
    // The fixed seed makes the binary content identical on every run.
    QRandomGenerator gen(7);
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char(i % 3 == 0 ? gen.bounded(256) : (i / 64) % 251);
    writeFile(root + "/docs/data.bin", binary);
    writeFile(root + "/docs/deeper/notes.md", QByteArray("# notes\n").repeated(200));
    writeFile(root + QString::fromUtf8("/docs/данные файла.txt"), "unicode name\n");
    QDir().mkpath(root + "/empty folder");
}

// Lines up to the first one starting with dashes are skipped. After it, "Key = Value" lines fill
// the current entry, "Key =" gives an empty value, and a blank line closes the entry. An entry
// still open at the end is appended too.
QList<ListedEntry> parseSltListing(const QByteArray &output)
{
    QList<ListedEntry> entries;
    const QList<QByteArray> lines = output.split('\n');
    bool inItems = false;
    ListedEntry current;
    for (QByteArray line : lines) {
        // Dropping a trailing CR handles CRLF output.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inItems) {
            if (line.startsWith("----------"))
                inItems = true;
            continue;
        }
        if (line.isEmpty()) {
            if (!current.isEmpty())
                entries.append(current);
            current.clear();
            continue;
        }
        const int eq = line.indexOf(" = ");
        // eq > 0 requires a non-empty key before " = ".
        if (eq > 0)
            current.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 3)));
        else if (line.endsWith(" ="))
            current.insert(QString::fromUtf8(line.left(line.size() - 2)), QString());
    }
    if (!current.isEmpty())
        entries.append(current);
    return entries;
}

namespace {

// Maps each entry's path relative to root (root plus its slash removed) to its info, including
// hidden and system entries. Without FollowSymlinks, the iterator does not descend into linked
// folders.
QMap<QString, QFileInfo> listTree(const QString &root)
{
    QMap<QString, QFileInfo> result;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        result.insert(it.filePath().mid(root.size() + 1), it.fileInfo());
    }
    return result;
}

} // namespace

// Lists differences in sorted path order and returns an empty list when the trees match. Folders
// are compared only by presence and kind, links by target, and files by full content.
QStringList compareTrees(const QString &expected, const QString &actual)
{
    QStringList diffs;
    const auto a = listTree(expected);
    const auto b = listTree(actual);
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key())) {
            diffs << QStringLiteral("missing: ") + it.key();
            continue;
        }
        const QFileInfo &x = it.value();
        const QFileInfo y = b.value(it.key());
        if (x.isSymLink() != y.isSymLink()) {
            diffs << QStringLiteral("link vs not link: ") + it.key();
        } else if (x.isSymLink()) {
            if (x.symLinkTarget() != y.symLinkTarget())
                diffs << QStringLiteral("link target differs: ") + it.key();
        } else if (x.isDir() != y.isDir()) {
            diffs << QStringLiteral("folder vs file: ") + it.key();
        } else if (!x.isDir() && readFile(x.filePath()) != readFile(y.filePath())) {
            diffs << QStringLiteral("content differs: ") + it.key();
        }
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            diffs << QStringLiteral("extra: ") + it.key();
    }
    return diffs;
}

void TarBuilder::addHeader(const QString &name, char type, qint64 size, const QString &link)
{
    addRawHeader(name.toUtf8(), type, size, link.toUtf8());
}

// The name bytes and type flag are written as given. Data is padded to a multiple of 512: 700
// bytes get (512 - 188) % 512 = 324 zero bytes, and the outer % 512 makes it 0 for exact
// multiples.
void TarBuilder::addRawFile(const QByteArray &name, const QByteArray &data, char type)
{
    addRawHeader(name, type, data.size(), {});
    m_data += data;
    m_data += QByteArray((512 - data.size() % 512) % 512, '\0');
}

// Builds one 512-byte ustar header. Name and link name are cut to 100 bytes, and the size is 11
// octal digits (1000 becomes "00000001750"). The checksum is summed with its own field set to
// spaces, as tar requires, then stored as six octal digits, a NUL and a space.
void TarBuilder::addRawHeader(const QByteArray &n, char type, qint64 size, const QByteArray &l)
{
    QByteArray h(512, '\0');
    std::memcpy(h.data(), n.constData(), std::min<qsizetype>(n.size(), 100));
    std::memcpy(h.data() + 100, "0000644", 7);
    std::memcpy(h.data() + 108, "0000000", 7);
    std::memcpy(h.data() + 116, "0000000", 7);
    const QByteArray sizeText = QByteArray::number(size, 8).rightJustified(11, '0');
    std::memcpy(h.data() + 124, sizeText.constData(), 11);
    std::memcpy(h.data() + 136, "14000000000", 11);
    h[156] = type;
    std::memcpy(h.data() + 157, l.constData(), std::min<qsizetype>(l.size(), 100));
    std::memcpy(h.data() + 257,
                "ustar\0"
                "00",
                8);
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : h)
        sum += static_cast<unsigned char>(c);
    const QByteArray sumText = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(h.data() + 148, sumText.constData(), 6);
    h[154] = '\0';
    h[155] = ' ';
    m_data += h;
}

void TarBuilder::addFile(const QString &name, const QByteArray &data)
{
    addHeader(name, '0', data.size(), QString());
    m_data += data;
    m_data += QByteArray((512 - data.size() % 512) % 512, '\0');
}

void TarBuilder::addDir(const QString &name)
{
    addHeader(name, '5', 0, QString());
}

void TarBuilder::addSymlink(const QString &name, const QString &target)
{
    addHeader(name, '2', 0, target);
}

void TarBuilder::addHardlink(const QString &name, const QString &target)
{
    addHeader(name, '1', 0, target);
}

// Two zero blocks end the archive; m_data is unchanged, so finish can be called again.
QByteArray TarBuilder::finish() const
{
    return m_data + QByteArray(1024, '\0');
}

namespace {

// Bitwise CRC-32 as used by zip. 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip fields are little-endian: the low byte comes first.
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

} // namespace

// Names are UTF-8, and the UTF-8 flag is set on every entry.
QByteArray makeStoredZip(const QList<QPair<QString, QByteArray>> &entries)
{
    QList<RawZipEntry> raw;
    for (const auto &[name, data] : entries)
        raw.append({name.toUtf8(), data, true});
    return makeRawNameZip(raw);
}

// Writes each entry as a local header followed by uncompressed data, repeats its fields in a
// central directory record pointing back to that header, and ends with the
// end-of-central-directory record. Bit 0x0800 marks names as UTF-8; without it a reader picks its
// own encoding, which lets tests pass raw legacy-encoded name bytes. centralExtra is written only
// in the central record.
QByteArray makeRawNameZip(const QList<RawZipEntry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const RawZipEntry &entry : entries) {
        const QByteArray &n = entry.name;
        const QByteArray &data = entry.data;
        const quint16 flags = entry.utf8Flag ? 0x0800 : 0;
        // The offset is taken before this entry's header is written, so it points at its start.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        out += QByteArray("PK\x03\x04", 4);
        put16(out, 20);
        put16(out, flags);
        put16(out, 0); // stored
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        // Compressed and uncompressed sizes are equal because the data is stored as is.
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(n.size()));
        put16(out, 0);
        out += n;
        out += data;

        central += QByteArray("PK\x01\x02", 4);
        put16(central, 20); // made by: MS-DOS, as Windows' own zip tool says
        put16(central, 20);
        put16(central, flags);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, quint32(data.size()));
        put16(central, quint16(n.size()));
        put16(central, quint16(entry.centralExtra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // 0x10 is the MS-DOS directory attribute, set for names ending in '/'.
        put32(central, n.endsWith('/') ? 0x10 : 0);
        put32(central, offset);
        central += n;
        central += entry.centralExtra;
    }
    // The central directory starts right after the last entry's data.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    out += QByteArray("PK\x05\x06", 4);
    // Both disk numbers are zero: a single-part archive.
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

QByteArray encodedIn(const QString &text, int codePage)
{
    // The code page must be known to codePageByNumber, since its result is dereferenced directly.
    QStringEncoder encoder(charset::codePageByNumber(codePage)->icuName);
    return encoder.encode(text);
}

QString decodedFrom(const QByteArray &bytes, int codePage)
{
    QStringDecoder decoder(charset::codePageByNumber(codePage)->icuName);
    return decoder.decode(bytes);
}

// Only files are listed, hidden ones included, as paths relative to root and sorted so that
// comparisons do not depend on iteration order.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace bc::sevenzip::testing
