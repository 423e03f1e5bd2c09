/*
 * Turns the names given for adding into a list of sources, each with its path on disk, its name in
 * the archive and its stat data. collectSources handles each name: wildcards go through glob, a
 * name that normalizes to nothing stands for a folder's content, and every other name goes to
 * Collector::add, which descends into folders through walk. Collector drops the file matching
 * `skip` by device and inode, refuses stored names holding control characters, and warns about and
 * drops anything but regular files and folders. A folder comes before its content, whose names are
 * sorted.
 */
#include "sources.h"

#include <dirent.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>

#include "console.h"
#include "errors.h"
#include "fileio.h"
#include "names.h"

namespace arc {
namespace {

struct Collector
{
    std::vector<Source> sources;
    // Matched by device and inode, so the archive is recognized under any path or link.
    const struct stat *skip = nullptr;

    void add(const std::string &path, const std::string &stored, const struct stat &st)
    {
        if (skip && st.st_dev == skip->st_dev && st.st_ino == skip->st_ino)
            return;
        // A stored name is printed in listings and messages that others parse.
        if (hasControls(stored))
            throw Error("cannot add " + path + ": its name holds a control character");
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            Console::instance().line(" WARNING: skipped special file " + path);
            return;
        }
        // Recorded before walking, so a folder always precedes its own entries.
        sources.push_back({path, stored, st});
        if (S_ISDIR(st.st_mode))
            walk(path, stored);
    }

    void walk(const std::string &dir, const std::string &stored)
    {
        DIR *d = ::opendir(dir.c_str());
        if (!d)
            throw Error(systemError("cannot read folder", dir));
        std::vector<std::string> names;
        while (dirent *de = ::readdir(d)) {
            const std::string n = de->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
        // Sorted so the order of entries does not depend on readdir.
        std::sort(names.begin(), names.end());
        for (const std::string &n : names) {
            const std::string child = dir + "/" + n;
            struct stat st;
            // lstat, so that links are seen as links before deciding what to do with them.
            if (::lstat(child.c_str(), &st) != 0)
                throw Error(systemError("cannot read", child));
            if (S_ISLNK(st.st_mode)) {
                // Links to files are stored as the file; links to folders are
                // not followed, which keeps loops out.
                if (::stat(child.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
                    Console::instance().line(" WARNING: skipped link " + child);
                    continue;
                }
            }
            add(child, joinName(stored, n), st);
        }
    }
};

// Freed also when a matched name is refused.
struct Glob
{
    glob_t result{};
    Glob() = default;
    Glob(const Glob &) = delete;
    Glob &operator=(const Glob &) = delete;
    ~Glob() { ::globfree(&result); }
};

// Relative names keep their path below the base folder; absolute ones and
// ones that climb out of it keep only their last part.
std::string storedNameFor(const std::string &name)
{
    const std::string n = normalizeName(name);
    // A name counts as climbing when it is empty, absolute or normalizes to nothing.
    bool climbs = name.empty() || name[0] == '/' || n.empty();
    // Checks each slash-separated part of the normalized name; if one is exactly .., e.g.
    // ../data/f.txt, only f.txt is stored.
    for (std::size_t s = 0; !climbs && s <= n.size();) {
        std::size_t e = n.find('/', s);
        if (e == std::string::npos)
            e = n.size();
        climbs = e - s == 2 && n.compare(s, 2, "..") == 0;
        s = e + 1;
    }
    return climbs ? baseName(name) : n;
}

} // namespace

std::vector<Source> collectSources(const Options &o, const struct stat *skip)
{
    Collector collect;
    collect.skip = skip;
    const std::string base = o.baseDir.value_or(".");
    if (o.names.empty())
        throw UsageError("no files to add");
    for (std::string name : o.names) {
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, "/*") == 0)
            name.resize(name.size() - 2);
        if (name.empty())
            continue;
        const std::string path = name[0] == '/' ? name : base + "/" + name;
        // Only the last part is tested for wildcards; glob then expands the whole path.
        if (hasWildcard(baseName(name))) {
            const std::string stored = storedNameFor(name);
            // The folder part of the stored name is kept in front of each match's base name.
            const std::string folder =
                stored.find('/') == std::string::npos ? "" : stored.substr(0, stored.rfind('/'));
            Glob g;
            // A pattern that matches nothing adds nothing and gives no warning.
            if (::glob(path.c_str(), 0, nullptr, &g.result) == 0)
                for (std::size_t i = 0; i < g.result.gl_pathc; ++i) {
                    struct stat st;
                    const std::string p = g.result.gl_pathv[i];
                    // stat follows links; a match whose stat fails is skipped silently.
                    if (::stat(p.c_str(), &st) == 0)
                        collect.add(p, joinName(o.inner, joinName(folder, baseName(p))), st);
                }
            continue;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            throw Error(systemError("cannot find", path));
        if (normalizeName(name).empty() && S_ISDIR(st.st_mode)) {
            // The folder itself is not added, only what it holds, stored under the inner path.
            collect.walk(path, o.inner); // "." stands for the folder's content
            continue;
        }
        collect.add(path, joinName(o.inner, storedNameFor(name)), st);
    }
    return std::move(collect.sources);
}

} // namespace arc
