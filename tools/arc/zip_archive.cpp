// Archives named *.zip are standard ZIP files written and read by libzip, so
// any ZIP reader (7-Zip included) opens them by their signature.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "archive.h"
#include "commands.h"
#include "console.h"
#include "errors.h"
#include "extract_target.h"
#include "fileio.h"
#include "listing.h"
#include "names.h"
#include "session.h"
#include "sources.h"
#include "zip_work_source.h"

namespace arc {
namespace {

// Pairs a parsed entry with its libzip index, because names are normalized here and reading and
// deleting go by index.
struct ZipEntry
{
    zip_uint64_t index;
    Entry entry;
};

// Thrown as what it is, so main() writes the documented damage line for a damaged or
// foreign file and the plain reason for anything else.
[[noreturn]] void throwOpenError(const std::string &path, zip_error_t &e)
{
    // The code and message are copied out before zip_error_fini releases the error, so the thrown
    // text stays valid.
    const int code = zip_error_code_zip(&e);
    const std::string msg = zip_error_strerror(&e);
    zip_error_fini(&e);
    if (code == ZIP_ER_NOZIP)
        throw NotArchive();
    if (code == ZIP_ER_INCONS)
        throw CorruptArchive("inconsistent ZIP");
    throw Error("cannot open " + path + ": " + msg);
}

// Owns one open libzip archive handle; close() writes pending changes, and the destructor discards
// them if close() never succeeded.
class Zip
{
public:
    Zip(const std::string &path, int flags)
    {
        int err = 0;
        za_ = zip_open(path.c_str(), flags, &err);
        if (!za_) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            throwOpenError(path, e);
        }
    }
    // Opens through a work-file source instead of a path, so libzip's reads and writes go through
    // ZipWorkSource; the path only labels errors. On failure libzip has not taken the source, so
    // it is freed here.
    Zip(ZipWorkSource &source, const std::string &path, int flags)
    {
        zip_source_t *src = source.makeSource();
        zip_error_t e;
        zip_error_init(&e);
        za_ = zip_open_from_source(src, flags, &e);
        if (!za_) {
            zip_source_free(src);
            throwOpenError(path, e);
        }
        zip_error_fini(&e);
    }
    ~Zip()
    {
        if (za_)
            zip_discard(za_);
    }
    zip_t *get() const { return za_; }
    // za_ is cleared only after a successful zip_close, so the destructor never discards a handle
    // libzip already freed; after a failure the handle stays for the destructor.
    void close()
    {
        if (zip_close(za_) != 0)
            throw Error(std::string("cannot write ZIP: ") + zip_strerror(za_));
        za_ = nullptr;
    }

    // Lists entries in index order, so positions in the result equal libzip indexes. A name with
    // trailing slashes marks a folder and loses them: "docs/" gives isDir true and name "docs".
    // Sizes, times and encryption that libzip does not report become 0 or false.
    std::vector<ZipEntry> entries() const
    {
        std::vector<ZipEntry> out;
        const zip_int64_t n = zip_get_num_entries(za_, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t sb;
            if (zip_stat_index(za_, static_cast<zip_uint64_t>(i), 0, &sb) != 0 || !sb.name)
                throw CorruptArchive("bad ZIP entry");
            ZipEntry z{static_cast<zip_uint64_t>(i), {}};
            std::string name = sb.name;
            z.entry.isDir = !name.empty() && name.back() == '/';
            while (!name.empty() && name.back() == '/')
                name.pop_back();
            z.entry.name = name;
            z.entry.size = (sb.valid & ZIP_STAT_SIZE) ? sb.size : 0;
            z.entry.packed = (sb.valid & ZIP_STAT_COMP_SIZE) ? sb.comp_size : 0;
            z.entry.mtime = (sb.valid & ZIP_STAT_MTIME) ? sb.mtime : 0;
            z.entry.encrypted =
                (sb.valid & ZIP_STAT_ENCRYPTION_METHOD) && sb.encryption_method != ZIP_EM_NONE;
            out.push_back(z);
        }
        return out;
    }

private:
    zip_t *za_ = nullptr;
};

// Ignores the fraction and only calls advance(0), so the byte total is unchanged while libzip
// writes.
void progressHook(zip_t *, double, void *)
{
    Console::instance().advance(0);
}

// libzip reads the archive and writes the changed one into arc's work file; the
// original is replaced only after libzip has finished writing.
class ZipChange
{
public:
    // An existing archive keeps its permission bits for the replacement; a new one gets 0666 less
    // the creation mask, e.g. 0644 with mask 022. A new archive is opened with ZIP_TRUNCATE, since
    // the work source has nothing to read.
    ZipChange(const std::string &archive, bool exists) : archive_(archive), work_(archive, exists)
    {
        struct stat st;
        mode_ = exists && ::stat(archive.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                            : (0666 & ~creationMask());
        zip_.emplace(work_, archive, exists ? 0 : ZIP_TRUNCATE);
    }
    Zip &zip() { return *zip_; }
    // Order matters: zip_close drives all writes through the work source, the handle is dropped
    // before the work file is used, and only then is the archive replaced. If libzip neither wrote
    // nor removed, the work file is left for ZipWorkSource's destructor to delete.
    void commit()
    {
        zip_register_progress_callback_with_state(zip_->get(), 0.01, progressHook, nullptr,
                                                  nullptr);
        zip_->close();
        zip_.reset();
        if (work_.removed()) {
            // libzip removes an archive without entries; keep an empty one.
            static const std::uint8_t eocd[22] = {0x50, 0x4b, 0x05, 0x06};
            // The fixed 22-byte record goes at the start of the work file, which then replaces the
            // archive like any written one.
            writeAt(work_.workFd(), 0, eocd, sizeof eocd, work_.workPath());
        } else if (!work_.written()) {
            return; // nothing changed: the archive stays as it is
        }
        replaceWith(work_.workFd(), work_.workPath(), archive_, mode_);
        // After the replacement the work file is the archive, so it is kept and unregistered
        // rather than deleted.
        work_.takeWorkFile();
        forgetWorkFile();
    }

private:
    std::string archive_;
    ZipWorkSource work_;
    unsigned mode_ = 0644;
    // Declared after work_, so it is destroyed first: an unclosed handle is discarded while the
    // source it calls into still exists.
    std::optional<Zip> zip_; // closed before work_ goes
};

// Maps arc levels 0 to 6 onto deflate levels through the table; any level outside 0..6 uses index
// 3, so -1 or 9 gives 6.
int levelToDeflate(int level)
{
    static const int map[] = {0, 1, 3, 6, 8, 9, 9};
    return map[level < 0 || level > 6 ? 3 : level];
}

int listZip(Options &o)
{
    Console &out = Console::instance();
    out.line("Listing archive: " + o.archive);
    Zip z(o.archive, ZIP_RDONLY);
    out.line(listingHeader());
    out.line(listingRule());
    // Folders are listed but not counted; the summary counts only files and their uncompressed
    // sizes.
    std::uint64_t files = 0, bytes = 0;
    for (const ZipEntry &e : z.entries()) {
        out.line(listingRow(e.entry.mtime, e.entry.isDir, e.entry.size, e.entry.name));
        if (!e.entry.isDir)
            ++files, bytes += e.entry.size;
    }
    out.line(listingRule());
    out.line(countWord(files) + " " + groupDigits(bytes) + " bytes");
    return ExitOk;
}

// A password given in the options is tried first. Each open that fails for a missing or wrong
// password prompts again, up to three prompts over four opens; the first prompt is flagged wrong
// only if libzip already reported a wrong password. Any other open error counts as damage. The
// answer stays in o.password, so later entries reuse it.
zip_file_t *openWithPassword(Zip &z, const ZipEntry &e, Options &o)
{
    if (o.password)
        zip_set_default_password(z.get(), o.password->c_str());
    bool wrong = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        zip_file_t *f = zip_fopen_index(z.get(), e.index, 0);
        if (f)
            return f;
        const int code = zip_error_code_zip(zip_get_error(z.get()));
        if (code != ZIP_ER_NOPASSWD && code != ZIP_ER_WRONGPASSWD)
            throw CorruptArchive(std::string("cannot read ") + e.entry.name + ": " +
                                 zip_strerror(z.get()));
        wrong = wrong || code == ZIP_ER_WRONGPASSWD;
        if (attempt == 3)
            break;
        o.password = Console::instance().askPassword(wrong);
        zip_set_default_password(z.get(), o.password->c_str());
        wrong = true;
    }
    throw PasswordError("Wrong password");
}

// Testing decompresses every selected entry but writes nothing, since no target exists and no
// output file is opened.
int testOrExtractZip(Options &o)
{
    Console &out = Console::instance();
    const bool testing = o.command == "t";
    const std::string verb = testing ? "Testing" : "Extracting";
    Stopwatch clock;
    out.line(verb + " archive: " + o.archive);
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, and every name is
    // checked before any file is written, so one unsafe name stops the whole run.
    Zip z(o.archive, ZIP_RDONLY | ZIP_CHECKCONS);
    std::vector<ZipEntry> all = z.entries();
    std::vector<Entry> plain;
    for (const ZipEntry &e : all) {
        if (!isSafeArchiveName(e.entry.name))
            throw CorruptArchive("unsafe name in archive");
        plain.push_back(e.entry);
    }
    std::vector<std::string> unmatched;
    const std::vector<std::size_t> picked = selectEntries(plain, o, unmatched);
    // Totals come from the selected files only and feed the header line and the progress total.
    std::uint64_t files = 0, packed = 0, original = 0;
    for (std::size_t i : picked)
        if (!plain[i].isDir)
            ++files, packed += plain[i].packed, original += plain[i].size;
    out.line(sourceLine(verb, files, packed));
    out.setTotal(original);
    std::optional<ExtractTarget> target;
    if (!testing)
        target.emplace(o.baseDir.value_or("."), o.overwrite, o.yes);
    std::vector<char> buf(1 << 20);
    std::uint64_t done = 0;
    for (std::size_t i : picked) {
        const ZipEntry &e = all[i];
        // "e" drops the folders from each name, and folder entries are created only for "x".
        const std::string dest = o.command == "e" ? baseName(e.entry.name) : e.entry.name;
        if (e.entry.isDir) {
            if (target && o.command == "x")
                target->makeFolder(dest, e.entry.mtime, 0, 0755);
            continue;
        }
        Fd file;
        if (target) {
            file = target->createFile(dest);
            // When the target gives no valid file, the entry is skipped without reading its data.
            if (!file.valid()) {
                out.line(" Skipping " + dest);
                continue;
            }
        }
        zip_file_t *f = openWithPassword(z, e, o);
        out.beginItem(verb, e.entry.name);
        std::optional<SparseWriter> w;
        if (file.valid())
            w.emplace(file.get(), dest);
        zip_int64_t n = 0;
        // A negative zip_fread result ends the loop as an error; zero means the entry is fully
        // read. The error text and code are taken before zip_fclose frees the file.
        while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {
            if (w)
                w->write(reinterpret_cast<std::uint8_t *>(buf.data()), static_cast<std::size_t>(n));
            out.advance(static_cast<std::uint64_t>(n));
        }
        const std::string why = n < 0 ? zip_file_strerror(f) : "";
        const bool wrongPassword =
            n < 0 && zip_error_code_zip(zip_file_get_error(f)) == ZIP_ER_WRONGPASSWD;
        zip_fclose(f);
        out.endItem();
        // A failed read removes the partial output, then reports a wrong password apart from other
        // data errors.
        if (n < 0) {
            if (target) {
                file.reset();
                target->discard(dest);
            }
            if (wrongPassword)
                throw PasswordError("Wrong password");
            throw CorruptArchive("data error in " + e.entry.name + ": " + why);
        }
        // Only written files get their size finalized and their time and 0644 mode set.
        if (w)
            ExtractTarget::finishFile(file.get(), w->size(), e.entry.mtime, 0, 0644);
        ++done;
    }
    if (target)
        target->finish();
    out.line(
        resultLine(testing ? "Tested" : "Extracted", done, packed, original, packed, original));
    out.line(clock.timeLine(testing ? "Testing" : "Extraction", original));
    return warnUnmatched(unmatched);
}

int addZip(Options &o)
{
    Console &out = Console::instance();
    Stopwatch clock;
    struct stat archiveStat;
    const bool exists = ::stat(o.archive.c_str(), &archiveStat) == 0;
    out.line(std::string(exists ? "Updating" : "Creating") + " archive: " + o.archive);
    // The temporary read-only open throws the usual damage or foreign-file errors before any
    // source is collected or work file created.
    if (exists)
        Zip(o.archive, ZIP_RDONLY); // refuse a damaged or foreign file early
    const std::vector<Source> sources = collectSources(o, exists ? &archiveStat : nullptr);
    ZipChange change(o.archive, exists);
    zip_t *za = change.zip().get();
    std::map<std::string, Entry> old;
    for (const ZipEntry &e : change.zip().entries())
        old[e.entry.name] = e.entry;
    std::uint64_t files = 0, original = 0;
    for (const Source &s : sources) {
        const bool isDir = S_ISDIR(s.st.st_mode);
        auto it = old.find(s.stored);
        const bool present = it != old.end();
        const bool newer = present && s.st.st_mtim.tv_sec > it->second.mtime;
        // "u" skips entries already present unless they are files with a newer time; "f" changes
        // only present files with a newer time. For example, a stored file with mtime 100 and a
        // source with mtime 150 is replaced by both; with mtime 100 both skip it.
        if ((o.command == "u" && present && (isDir || !newer)) ||
            (o.command == "f" && (!present || isDir || !newer)))
            continue;
        zip_int64_t idx = -1;
        if (isDir) {
            // A folder already stored as "name/" is reused; only a missing one is added.
            idx = zip_name_locate(za, (s.stored + "/").c_str(), 0);
            if (idx < 0)
                idx = zip_dir_add(za, s.stored.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *src = zip_source_file(za, s.path.c_str(), 0, -1);
            if (src)
                idx = zip_file_add(za, s.stored.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (src && idx < 0)
                zip_source_free(src);
            if (idx >= 0) {
                const auto i = static_cast<zip_uint64_t>(idx);
                // Level 0 stores without compression; other levels deflate at the mapped level.
                zip_set_file_compression(za, i, o.level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                         static_cast<zip_uint32_t>(levelToDeflate(o.level)));
                if (o.password &&
                    zip_file_set_encryption(za, i, ZIP_EM_AES_256, o.password->c_str()) != 0)
                    throw Error(std::string("cannot encrypt: ") + zip_strerror(za));
                ++files, original += static_cast<std::uint64_t>(s.st.st_size);
                out.beginItem("Compressing", s.stored);
                out.endItem();
            }
        }
        if (idx < 0)
            throw Error("cannot add " + s.path + ": " + zip_strerror(za));
        // Every added or reused entry, folders included, gets the source's modification time in
        // whole seconds.
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), s.st.st_mtim.tv_sec, 0);
    }
    out.line(sourceLine("Compressing", files, original));
    change.commit();
    // The archive is reopened after the commit to sum the packed sizes of all its entries, old
    // ones included.
    std::uint64_t packed = 0;
    {
        Zip done(o.archive, ZIP_RDONLY);
        for (const ZipEntry &e : done.entries())
            packed += e.entry.packed;
    }
    out.line(resultLine("Compressed", files, original, packed, packed, original));
    out.line(clock.timeLine("Compression", original));
    return ExitOk;
}

int deleteZip(Options &o)
{
    Console &out = Console::instance();
    Stopwatch clock;
    out.line("Updating archive: " + o.archive);
    // The archive must exist; selection runs over the same entry list, so plain[i] and
    // all[i].index describe the same entry.
    ZipChange change(o.archive, true);
    std::vector<ZipEntry> all = change.zip().entries();
    std::vector<Entry> plain;
    for (const ZipEntry &e : all)
        plain.push_back(e.entry);
    std::vector<std::string> unmatched;
    const std::vector<std::size_t> picked = selectEntries(plain, o, unmatched);
    std::uint64_t files = 0, bytes = 0;
    for (std::size_t i : picked) {
        zip_delete(change.zip().get(), all[i].index);
        if (!plain[i].isDir)
            ++files, bytes += plain[i].size;
    }
    // With nothing selected no commit happens, and destroying ZipChange discards the handle and
    // deletes the work file, leaving the archive untouched.
    if (!picked.empty())
        change.commit();
    out.line(sourceLine("Deleted", files, bytes));
    out.line(clock.timeLine("Deletion", bytes));
    return warnUnmatched(unmatched);
}

// "cw" reads the comment; any other command routed here sets it from a file.
int commentZip(Options &o)
{
    Console &out = Console::instance();
    if (o.command == "cw") {
        out.line("Reading comment of archive: " + o.archive);
        Zip z(o.archive, ZIP_RDONLY);
        int len = 0;
        const char *c = zip_get_archive_comment(z.get(), &len, 0);
        // The comment is copied by its returned length; an archive without one gives an empty
        // string.
        const std::string comment = c ? std::string(c, static_cast<std::size_t>(len)) : "";
        if (o.names.empty()) {
            out.raw(comment);
            return ExitOk;
        }
        // With a name given, the comment replaces that file's contents instead of going to the
        // console.
        std::ofstream(o.names[0], std::ios::binary | std::ios::trunc) << comment;
        return ExitOk;
    }
    out.line("Updating archive: " + o.archive);
    // Without a comment file the archive is left unchanged.
    if (!o.commentFile)
        return ExitOk;
    std::ifstream in(*o.commentFile, std::ios::binary);
    if (!in)
        throw Error("cannot read comment file " + *o.commentFile);
    const std::string comment((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // ZIP stores the comment length in 16 bits, so longer text is refused before the cast below
    // could cut it.
    if (comment.size() > 65535)
        throw Error("a ZIP comment holds at most 65535 bytes");
    ZipChange change(o.archive, true);
    zip_set_archive_comment(change.zip().get(), comment.data(),
                            static_cast<zip_uint16_t>(comment.size()));
    change.commit();
    return ExitOk;
}

} // namespace

// Dispatches on the command letter; any command not matched here, such as "cw", is handled as a
// comment command.
int runZip(Options &o)
{
    const std::string &c = o.command;
    if (c == "l")
        return listZip(o);
    if (c == "t" || c == "x" || c == "e")
        return testOrExtractZip(o);
    if (c == "a" || c == "u" || c == "f")
        return addZip(o);
    if (c == "d")
        return deleteZip(o);
    return commentZip(o);
}

} // namespace arc
