/*
 * Gives the commands their shared steps. openArchive builds an ArchiveReader, gets keys through
 * obtainKeys and only then loads the directory with them, so an encrypted directory makes a
 * matching password necessary before any entry is read. obtainKeys tries the password from the
 * options first, then asks on the console, and stores the password that matched back in the
 * options. selectEntries turns the command's names into patterns below the inner path and collects
 * the names that matched nothing, which warnUnmatched prints and turns into the exit code.
 */
#include "session.h"

#include "console.h"
#include "errors.h"
#include "names.h"

namespace arc {

std::unique_ptr<Keys> obtainKeys(const Header &h, Options &o, bool required)
{
    if (!h.hasCrypto)
        return nullptr;
    std::optional<std::string> candidate = o.password;
    bool wrongBefore = false;
    // Three tries in all, counting a password given in the options; a wrong given password
    // therefore leaves two prompts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!candidate) {
            if (!required)
                return nullptr;
            candidate = Console::instance().askPassword(wrongBefore);
        }
        CryptoParams params = h.crypto;
        auto keys = std::make_unique<Keys>(*candidate, params, false);
        if (keys->matches(h.crypto)) {
            // The matching password is stored in the options, so whatever reads them next has it
            // without asking again.
            o.password = candidate;
            return keys;
        }
        wrongBefore = true;
        candidate.reset();
        // Once any password proved wrong, the next try always prompts, even for an archive that
        // did not require one.
        required = true;
    }
    throw PasswordError("Wrong password");
}

OpenedArchive openArchive(Options &o)
{
    OpenedArchive a;
    a.reader = std::make_unique<ArchiveReader>(o.archive);
    // Keys are required only for an encrypted directory; without one, obtainKeys still tries a
    // given password but returns null when none was given.
    a.keys = obtainKeys(a.reader->header(), o, a.reader->header().dirEncrypted);
    a.reader->loadDirectory(a.keys.get());
    return a;
}

std::vector<std::size_t> selectEntries(const std::vector<Entry> &entries, const Options &o,
                                       std::vector<std::string> &unmatched)
{
    std::vector<std::size_t> picked;
    // With no names, every entry under the inner path is picked, or every entry when no inner path
    // is set.
    if (o.names.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (o.inner.empty() || patternMatches(o.inner, entries[i].name))
                picked.push_back(i);
        return picked;
    }
    std::vector<std::string> patterns;
    for (const std::string &n : o.names) {
        const bool folderPattern = n.size() >= 2 && n.compare(n.size() - 2, 2, "/*") == 0;
        std::string p = joinName(o.inner, normalizeName(n));
        if (folderPattern && (p.size() < 2 || p.compare(p.size() - 2, 2, "/*") != 0))
            p += "/*";
        patterns.push_back(p);
    }
    std::vector<bool> used(patterns.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool take = false;
        // Every pattern is tried, so each pattern that hits the entry counts as used; the entry is
        // still picked only once.
        for (std::size_t k = 0; k < patterns.size(); ++k)
            if (patternMatches(patterns[k], entries[i].name))
                take = used[k] = true;
        if (take)
            picked.push_back(i);
    }
    // Patterns share indices with o.names, so the name as typed is reported, not the joined
    // pattern.
    for (std::size_t k = 0; k < patterns.size(); ++k)
        if (!used[k])
            unmatched.push_back(o.names[k]);
    return picked;
}

std::string notArchiveLine(const std::string &archive, const std::string &why)
{
    return "ERROR: " + archive + " isn't archive or this archive is corrupt: " + why;
}

int warnUnmatched(const std::vector<std::string> &unmatched)
{
    for (const std::string &n : unmatched)
        Console::instance().line(" WARNING: no entry matches " + n);
    // Any name that matched nothing turns the exit code into a warning.
    return unmatched.empty() ? ExitOk : ExitWarning;
}

} // namespace arc
