/*
 * Opens an archive by trying candidate formats in turn through the library's handler objects and
 * sorting each attempt into an outcome; the first format that opens becomes an InArchive that owns
 * the handler, the stream and the password state. Item properties are read one by one into
 * ItemInfo. For zip and tar, names stored in a legacy code page are reread from the file and
 * replace the library's paths, but only when every entry agrees with the library's listing. test
 * and extract sort and deduplicate the indices, run the library's Extract with a callback, and
 * afterExtract adjusts the final status for a wrong password or a damaged archive.
 */
#include "core/engine/sevenzip/in_archive.h"

#include "core/charset/code_pages.h"
#include "core/charset/detector.h"
#include "core/charset/name_decoding.h"
#include "core/engine/sevenzip/extract_callback.h"
#include "core/engine/sevenzip/file_streams.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/prop_variant.h"
#include "core/engine/sevenzip/tar_raw_names.h"
#include "core/engine/sevenzip/test_callback.h"
#include "core/engine/sevenzip/zip_raw_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace bc::sevenzip {

namespace {

// How far into the file a handler may look for its start (self-extracting
// stubs and the like); the library's own tools use the same order of size.
constexpr std::uint64_t kMaxCheckStart = 1ull << 23;

// Error flags that make an opened archive unusable. Data after the end is
// only a warning: tar and others pad freely.
constexpr std::uint32_t kFatalOpenFlags =
    kErrHeadersError | kErrEncryptedHeadersError | kErrUnavailableStart | kErrUnexpectedEnd |
    kErrUnsupportedMethod | kErrUnsupportedFeature | kErrDataError | kErrCrcError;

// Translates within one fixed context shared by every message in this file.
QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::InArchive", text);
}

// A head too short to hold offset plus signature never matches. Example: offset 2 and a 4-byte
// signature need at least 6 bytes read.
bool signatureMatches(const FormatInfo &format, const QByteArray &head)
{
    for (const QByteArray &sig : format.signatures) {
        if (head.size() >= qsizetype(format.signatureOffset) + sig.size() &&
            head.mid(format.signatureOffset, sig.size()) == sig)
            return true;
    }
    return false;
}

// Damaged and NotThisFormat let the loop try the next format; each other outcome ends the open.
enum class OpenOutcome
{
    Opened,
    NotThisFormat,
    Damaged,
    NeedPassword,
    WrongPassword,
    Cancelled
};

} // namespace

// Without a '/', lastIndexOf gives -1 and the whole path is the name.
QString ItemInfo::name() const
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ItemInfo::extension() const
{
    const QString n = name();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // A leading dot or no dot gives no extension: ".profile" yields "", "a.tar.gz" yields "gz".
    return dot <= 0 ? QString() : n.mid(dot + 1);
}

InArchive::InArchive(const Library &library, const QString &path, const FormatInfo &format)
    : m_library(library), m_path(path), m_format(&format),
      m_password(std::make_unique<PasswordState>())
{}

InArchive::~InArchive()
{
    if (m_archive)
        m_archive->Close();
}

std::unique_ptr<InArchive> InArchive::open(const Library &library, const QString &path,
                                           const Callbacks &callbacks, Status *status,
                                           std::optional<QString> password)
{
    // Formats chosen by extension go first; signature matches are appended only when not already
    // listed, compared by pointer.
    std::vector<const FormatInfo *> formats = library.findDecompressFormats(path);
    for (const FormatInfo *f : library.findFormatsBySignature(path)) {
        if (std::find(formats.begin(), formats.end(), f) == formats.end())
            formats.push_back(f);
    }
    return open(library, path, formats, callbacks, status, std::move(password));
}

std::unique_ptr<InArchive> InArchive::open(const Library &library, const QString &path,
                                           const std::vector<const FormatInfo *> &formats,
                                           const Callbacks &callbacks, Status *status,
                                           std::optional<QString> password)
{
    Status local;
    // A null status is allowed; the local one takes the result.
    Status &st = status ? *status : local;
    return openFormats(library, path, formats, callbacks, st, std::move(password), false);
}

std::unique_ptr<InArchive> InArchive::openFormats(const Library &library, const QString &path,
                                                  const std::vector<const FormatInfo *> &formats,
                                                  const Callbacks &callbacks, Status &st,
                                                  std::optional<QString> password, bool keepDamaged)
{
    // Reset first, so an earlier result is never left in the caller's status.
    st = Status::success();
    if (!library.isLoaded()) {
        st = Status::failure(Error::LibraryMissing, library.errorMessage());
        return nullptr;
    }
    QByteArray head;
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            st =
                Status::failure(Error::Io, tr("Cannot open %1: %2").arg(path, probe.errorString()));
            return nullptr;
        }
        // The first 64 KiB are kept only to decide, once a handler has failed, whether the file
        // still carried that format's signature. The probe closes at the end of the block.
        head = probe.read(64 * 1024);
    }

    // One password state serves every format tried, and it moves into the result when an open
    // succeeds.
    auto passwordState = std::make_unique<PasswordState>(std::move(password));
    bool damaged = false;
    for (const FormatInfo *format : formats) {
        if (callbacks.cancelled()) {
            st = Status::failure(Error::Cancelled, tr("Cancelled."));
            return nullptr;
        }
        ComPtr<IInArchive> archive;
        // A format whose handler cannot be created is skipped silently.
        if (library.createObject(*format, archive.put()) != S_OK || !archive)
            continue;
        // Each attempt gets its own stream, because a handler that fails is closed and the next
        // handler starts from a fresh file.
        auto stream = makeCom<InFileStream>(path);
        if (!stream->open()) {
            st = Status::failure(Error::Io,
                                 tr("Cannot open %1: %2").arg(path, stream->errorString()));
            return nullptr;
        }
        auto openCallback = makeCom<OpenCallback>(library, *passwordState, callbacks);
        const HRESULT hr = archive->Open(stream.get(), &kMaxCheckStart, openCallback.get());

        OpenOutcome outcome = OpenOutcome::NotThisFormat;
        std::uint32_t flags = 0;
        {
            PropVariant v(library);
            // Error flags are read even when Open failed, because they feed the
            // damaged-or-not-this-format decision below.
            if (archive->GetArchiveProperty(kpidErrorFlags, v.get()) == S_OK)
                flags = static_cast<std::uint32_t>(v.toUInt64().value_or(0));
            // Handlers that read lazily (iso, ...) only say how long the
            // archive should be; a shorter file was cut off.
            v.clear();
            std::uint64_t fileSize = 0;
            // Example: the handler reports a 10 MiB archive but the file holds 8 MiB, so the
            // archive is marked as cut short.
            if (hr == S_OK && archive->GetArchiveProperty(kpidPhySize, v.get()) == S_OK &&
                stream->GetSize(&fileSize) == S_OK && v.toUInt64().value_or(0) > fileSize)
                flags |= kErrUnexpectedEnd;
        }
        bool openedDamaged = false;
        // S_OK opens, or counts as damaged when a fatal flag is set. E_ABORT means a refused
        // password or a cancel. Any other failure after a password prompt means a wrong password.
        // Otherwise the format is damaged unless the result is S_FALSE with no flag beyond
        // IsNotArc and no signature match.
        if (hr == S_OK) {
            openedDamaged = (flags & kFatalOpenFlags) != 0;
            outcome = openedDamaged && !keepDamaged ? OpenOutcome::Damaged : OpenOutcome::Opened;
        } else if (hr == E_ABORT) {
            outcome =
                passwordState->wasRefused() ? OpenOutcome::NeedPassword : OpenOutcome::Cancelled;
        } else if (passwordState->wasAsked()) {
            // Encrypted headers that do not decode: the password is wrong.
            outcome = OpenOutcome::WrongPassword;
        } else if (hr != S_FALSE || (flags & ~kErrIsNotArc) != 0 ||
                   signatureMatches(*format, head)) {
            // The format recognised the file but could not read it.
            outcome = OpenOutcome::Damaged;
        }

        switch (outcome) {
        case OpenOutcome::Opened: {
            // The constructor is private, so make_unique cannot be used. The password state moves
            // in, so a password typed during open is reused for test and extraction.
            std::unique_ptr<InArchive> result(new InArchive(library, path, *format));
            result->m_archive = std::move(archive);
            result->m_stream = std::move(stream);
            result->m_password = std::move(passwordState);
            result->m_damaged = openedDamaged;
            // If the count cannot be read, the archive opens with no items rather than failing.
            if (result->m_archive->GetNumberOfItems(&result->m_count) != S_OK)
                result->m_count = 0;
            result->loadRawNames();
            return result;
        }
        case OpenOutcome::NeedPassword:
            archive->Close();
            st =
                Status::failure(Error::NeedPassword,
                                tr("The archive %1 is encrypted; a password is needed.").arg(path));
            return nullptr;
        case OpenOutcome::WrongPassword:
            archive->Close();
            st = Status::failure(Error::WrongPassword,
                                 tr("Wrong password for the archive %1.").arg(path));
            return nullptr;
        case OpenOutcome::Cancelled:
            archive->Close();
            st = Status::failure(Error::Cancelled, tr("Cancelled."));
            return nullptr;
        case OpenOutcome::Damaged:
            // Recorded, and later formats are still tried; one of them may open the file.
            damaged = true;
            archive->Close();
            break;
        case OpenOutcome::NotThisFormat:
            archive->Close();
            break;
        }
    }
    // A file that any format recognised but could not read is reported as damaged rather than as
    // not an archive.
    if (damaged)
        st = Status::failure(Error::Damaged,
                             tr("The archive %1 is damaged or incomplete.").arg(path));
    else
        st = Status::failure(Error::NotArchive,
                             tr("The file %1 is not an archive of a known format.").arg(path));
    return nullptr;
}

// Only runs for zip and tar with a non-zero count. The raw list must match the item count, and
// each entry must agree on size (and for zip, packed size and CRC); one mismatch drops all raw
// names.
void InArchive::loadRawNames()
{
    if (m_count == 0)
        return;
    const bool zip = m_format->name.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
    const bool tar = m_format->name.compare(QLatin1String("tar"), Qt::CaseInsensitive) == 0;
    if (!zip && !tar)
        return;
    const std::optional<QList<ZipRawName>> raw =
        zip ? readZipRawNames(m_path) : readTarRawNames(m_path);
    if (!raw || raw->size() != qsizetype(m_count))
        return;
    // The library's items follow the directory (the headers of a tar); each must agree
    // with the entry read here, or the stored bytes are not used at all.
    PropVariant v(m_library);
    bool anyLegacy = false;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const ZipRawName &entry = raw->at(i);
        // A property the library does not report counts as a match, so only values that disagree
        // reject the raw names.
        const auto matches = [&](PROPID id, std::uint64_t expected) {
            v.clear();
            if (m_archive->GetProperty(i, id, v.get()) != S_OK || v.isEmpty())
                return true; // not reported: nothing to compare
            return v.toUInt64() == expected;
        };
        if ((entry.sizeKnown && !matches(kpidSize, entry.size)) ||
            (zip && (!matches(kpidPackSize, entry.packedSize) || !matches(kpidCRC, entry.crc))))
            return;
        // Only names that the charset code judges legacy count. Without any, the library's own
        // paths stay in use.
        anyLegacy = anyLegacy || charset::isLegacyName(entry.name, entry.utf8);
    }
    if (!anyLegacy)
        return;
    // The page comes from the names that cannot be UTF-8. The archive's other unflagged
    // non-ASCII names are in that page too, unless they read better as UTF-8 (a later
    // tool added them without the flag): a short name in the page can happen to be
    // valid UTF-8 ("Ёлка" in CP866 is F0 AB AA A0).
    QList<QByteArray> strict;
    for (const ZipRawName &entry : *raw) {
        if (charset::isLegacyName(entry.name, entry.utf8))
            strict.append(entry.name);
    }
    // The page is detected only from names that cannot be UTF-8, ranked by the system's preferred
    // pages.
    const int page = charset::detectCodePage(strict, charset::systemPreferredCodePages()).codePage;
    // Sized to the item count; an empty entry means readPath uses the library's path for that
    // item.
    QList<QByteArray> legacy(m_count);
    qsizetype found = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const ZipRawName &entry = raw->at(i);
        // UTF-8-flagged and pure-ASCII names never need a code page.
        if (entry.utf8 || !charset::hasNonAscii(entry.name))
            continue;
        if (charset::isLegacyName(entry.name, false) ||
            !charset::readsBetterAsUtf8(entry.name, page)) {
            legacy[i] = entry.name;
            ++found;
        }
    }
    // The members change only after the whole pass, so an early return above leaves no partial
    // state.
    m_legacyNames = std::move(legacy);
    m_legacyCount = found;
    m_detectedCodePage = page;
}

QString InArchive::defaultItemName() const
{
    // A single-stream archive (gz, xz, ...) without a stored name: the
    // archive's name without its extension, plus the extension the format
    // implies (".tgz" holds a ".tar").
    const QFileInfo info(m_path);
    // If a format listed a hypothetical extension "tz" at index i and addExtensions[i] were
    // ".tar", then "data.tz" would become "data.tar". A "*" entry adds nothing.
    const QString ext = info.suffix().toLower();
    QString base = info.completeBaseName();
    // With no suffix, completeBaseName and fileName agree. This keeps the name whole when there is
    // nothing to strip.
    if (info.suffix().isEmpty())
        base = info.fileName();
    const qsizetype i = m_format->extensions.indexOf(ext);
    if (i >= 0 && i < m_format->addExtensions.size()) {
        const QString add = m_format->addExtensions.at(i);
        if (add != QLatin1String("*"))
            base += add;
    }
    // An empty result still gets a placeholder name, so the item is never nameless.
    return base.isEmpty() ? QStringLiteral("[Content]") : base;
}

bool InArchive::readProperty(std::uint32_t index, PROPID id, PropVariant &v) const
{
    // Cleared first, so a value from an earlier property cannot leak into a failed read.
    v.clear();
    return m_archive->GetProperty(index, id, v.get()) == S_OK && !v.isEmpty();
}

void InArchive::readPath(std::uint32_t index, PropVariant &v, ItemInfo &info) const
{
    const bool legacy = index < m_legacyNames.size() && !m_legacyNames.at(index).isEmpty();
    if (legacy) {
        const QByteArray &raw = m_legacyNames.at(index);
        const int page = nameCodePage();
        // Page 0 or UTF-8 keeps the bytes as UTF-8 where valid and escaped where not; any other
        // page decodes them.
        info.path = page == charset::kUtf8CodePage || page == 0 ? charset::escapedName(raw)
                                                                : charset::decodeName(raw, page);
        // Windows tools write "\" between folders; decoded first, so a CJK trail byte
        // 0x5C stays part of its character.
        info.path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Trailing separators are dropped so a folder's path matches how indicesOf compares paths.
        while (info.path.endsWith(QLatin1Char('/')))
            info.path.chop(1);
        info.known |= ItemInfo::KnownPath;
        // A legacy name that decodes to nothing stays empty: path safety refuses it.
        return;
    }
    if (readProperty(index, kpidPath, v)) {
        if (auto s = v.toString()) {
            info.path = std::move(*s);
            info.known |= ItemInfo::KnownPath;
        }
    }
    // Covers an item the archive gives no path for. With several items each gets "~index" to stay
    // distinct: item 2 of 3 becomes "data~2".
    if (info.path.isEmpty()) {
        info.path = defaultItemName();
        if (m_count > 1)
            info.path += QLatin1Char('~') + QString::number(index);
    }
}

void InArchive::readKind(std::uint32_t index, PropVariant &v, ItemInfo &info) const
{
    // A property that is missing or not a bool leaves the default and leaves the item unmarked as
    // known.
    if (readProperty(index, kpidIsDir, v)) {
        if (auto b = v.toBool()) {
            info.isDir = *b;
            info.known |= ItemInfo::KnownIsDir;
        }
    }
    if (readProperty(index, kpidEncrypted, v)) {
        if (auto b = v.toBool()) {
            info.encrypted = *b;
            info.known |= ItemInfo::KnownEncrypted;
        }
    }
}

void InArchive::readWriteProperties(std::uint32_t index, PropVariant &v, ItemInfo &info) const
{
    if (readProperty(index, kpidMTime, v)) {
        if (auto t = v.toDateTime()) {
            info.modified = *t;
            info.known |= ItemInfo::KnownModified;
        }
    }
    // A POSIX mode the archive stores directly wins over one taken from the attributes.
    if (readProperty(index, kpidPosixAttrib, v)) {
        if (auto n = v.toUInt64())
            info.posixMode = static_cast<std::uint32_t>(*n);
    }
    if (!info.posixMode && readProperty(index, kpidAttrib, v)) {
        const auto attrib = static_cast<std::uint32_t>(v.toUInt64().value_or(0));
        // With the Unix extension bit set, the high 16 bits hold the mode. Example: attrib
        // 0x81A48000 gives mode 0x81A4, a regular file with mode 644.
        if (attrib & kAttribUnixExtension)
            info.posixMode = attrib >> 16;
        // The directory attribute only fills in isDir when the archive did not report the folder
        // flag itself.
        if (!info.has(ItemInfo::KnownIsDir) && (attrib & kAttribDirectory))
            info.isDir = true;
    }
    // A symlink target takes priority, and a hard link is read only when there is no symlink. An
    // empty target leaves the flag false.
    if (readProperty(index, kpidSymLink, v)) {
        info.linkTarget = v.toString().value_or(QString());
        info.isSymLink = !info.linkTarget.isEmpty();
    }
    if (!info.isSymLink && readProperty(index, kpidHardLink, v)) {
        info.linkTarget = v.toString().value_or(QString());
        info.isHardLink = !info.linkTarget.isEmpty();
    }
    // A mode that marks a link with no stored target makes the item a symlink whose target is its
    // own data.
    if (!info.isSymLink && !info.isHardLink && info.posixMode && !info.isDir &&
        S_ISLNK(*info.posixMode))
        info.isSymLink = true; // target is the item's data
}

ItemInfo InArchive::item(std::uint32_t index) const
{
    ItemInfo info;
    info.index = index;
    // For a closed archive or an index out of range, only the index is set.
    if (!m_archive || index >= m_count)
        return info;
    PropVariant v(m_library);
    readPath(index, v, info);
    readKind(index, v, info);
    if (readProperty(index, kpidSize, v)) {
        if (auto n = v.toUInt64()) {
            info.size = *n;
            info.known |= ItemInfo::KnownSize;
        }
    }
    if (readProperty(index, kpidPackSize, v)) {
        if (auto n = v.toUInt64()) {
            info.packedSize = *n;
            info.known |= ItemInfo::KnownPackedSize;
        }
    }
    readWriteProperties(index, v, info);
    return info;
}

ItemInfo InArchive::itemForWriting(std::uint32_t index, const std::optional<ItemKind> &kind) const
{
    ItemInfo info;
    info.index = index;
    if (!m_archive || index >= m_count)
        return info;
    PropVariant v(m_library);
    readPath(index, v, info);
    // The kind passed in replaces reading the folder and encryption flags; the attribute step in
    // readWriteProperties then leaves isDir alone.
    if (kind) {
        // The caller's isDir already took the attributes into account.
        info.isDir = kind->isDir;
        info.encrypted = kind->encrypted;
        info.known |= ItemInfo::KnownIsDir | ItemInfo::KnownEncrypted;
    } else {
        readKind(index, v, info);
    }
    readWriteProperties(index, v, info);
    return info;
}

QString InArchive::itemPath(std::uint32_t index) const
{
    if (!m_archive || index >= m_count)
        return {};
    PropVariant v(m_library);
    ItemInfo info;
    readPath(index, v, info);
    return info.path;
}

// Each item costs its own item() call with all its property reads.
QList<ItemInfo> InArchive::items() const
{
    QList<ItemInfo> result;
    result.reserve(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        result.append(item(i));
    return result;
}

std::vector<std::uint32_t> InArchive::indicesOf(const QStringList &paths) const
{
    std::vector<std::uint32_t> result;
    QStringList wanted;
    for (const QString &p : paths) {
        QString clean = p;
        // Trailing slashes are stripped so "docs/" and "docs" select the same folder; paths that
        // end up empty are dropped.
        while (clean.endsWith(QLatin1Char('/')))
            clean.chop(1);
        if (!clean.isEmpty())
            wanted.append(clean);
    }
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const QString path = itemPath(i);
        for (const QString &w : std::as_const(wanted)) {
            // The '/' test keeps "docs" from matching "docs2/x". The break adds each index at most
            // once, and the outer loop keeps the result ascending.
            if (path == w ||
                (path.size() > w.size() && path.startsWith(w) && path.at(w.size()) == '/')) {
                result.push_back(i);
                break;
            }
        }
    }
    return result;
}

Status InArchive::test(const std::vector<std::uint32_t> &indices, const Callbacks &callbacks)
{
    std::vector<std::uint32_t> sorted;
    // An invalid or unopened request fails before any callback is built.
    Status checked = checkIndices(indices, &sorted);
    if (!checked.ok())
        return checked;
    auto callback = makeCom<TestCallback>(*this, *m_password, callbacks);
    const HRESULT hr = runExtract(sorted, true, callback.get());
    // finish turns the library's HRESULT and what the callback saw into a Status.
    return afterExtract(callback->finish(hr));
}

Status InArchive::extract(const QString &folder, const std::vector<std::uint32_t> &indices,
                          const Callbacks &callbacks)
{
    std::vector<std::uint32_t> sorted;
    Status checked = checkIndices(indices, &sorted);
    if (!checked.ok())
        return checked;
    auto callback = makeCom<ExtractCallback>(*this, *m_password, callbacks);
    // The target folder is prepared before the library runs, so a folder that cannot be used stops
    // the extraction before any item is written.
    Status prepared = callback->prepareFolder(folder);
    if (!prepared.ok())
        return prepared;
    const HRESULT hr = runExtract(sorted, false, callback.get());
    return afterExtract(callback->finish(hr));
}

Status InArchive::checkIndices(const std::vector<std::uint32_t> &indices,
                               std::vector<std::uint32_t> *sorted) const
{
    if (!m_archive)
        return Status::failure(Error::InvalidArgument, tr("The archive is not open."));
    *sorted = indices;
    // Sorted and deduplicated, so checking only the last index is enough for the range test. An
    // empty list stays empty and means all items.
    std::sort(sorted->begin(), sorted->end());
    sorted->erase(std::unique(sorted->begin(), sorted->end()), sorted->end());
    if (!sorted->empty() && sorted->back() >= m_count)
        return Status::failure(Error::InvalidArgument, tr("No such item in the archive."));
    return Status::success();
}

HRESULT InArchive::runExtract(const std::vector<std::uint32_t> &sorted, bool testMode,
                              IArchiveExtractCallback *callback)
{
    // In the library's Extract, a null list with a count of 0xFFFFFFFF selects every item.
    return m_archive->Extract(sorted.empty() ? nullptr : sorted.data(),
                              sorted.empty() ? 0xFFFFFFFFu : std::uint32_t(sorted.size()),
                              testMode ? 1 : 0, callback);
}

Status InArchive::afterExtract(Status result)
{
    // The next try asks again rather than repeating what failed.
    if (result.error == Error::WrongPassword)
        m_password->forget();
    // Items that decode do not make a cut archive whole.
    if (result.ok() && m_damaged) {
        Status damaged = damagedStatus();
        // The extraction's warnings are kept on the damaged status that replaces the success.
        damaged.warnings = result.warnings;
        return damaged;
    }
    return result;
}

Status InArchive::damagedStatus() const
{
    // The same message that openFormats uses for a damaged archive.
    return Status::failure(Error::Damaged,
                           tr("The archive %1 is damaged or incomplete.").arg(m_path));
}

} // namespace bc::sevenzip
