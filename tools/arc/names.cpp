/*
 * Checks, normalizes, joins and matches the '/'-separated names used inside archives.
 * isSafeArchiveName and normalizeName split a name on '/' the same way; patternMatches applies a
 * user's selection pattern to an archive name.
 */
#include "names.h"

#include <fnmatch.h>

namespace arc {

bool isSafeArchiveName(const std::string &name)
{
    if (name.empty() || name.size() > 4096 || name.front() == '/' || name.back() == '/')
        return false;
    std::size_t start = 0;
    // Looping while start <= size also visits the part after each slash, so "a//b" yields an empty
    // part and is rejected.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part)
            if (c == '\0' || c == '\\')
                return false;
        start = slash + 1;
    }
    return true;
}

std::string normalizeName(const std::string &name)
{
    std::string out;
    std::size_t start = 0;
    // e.g. "./a//b/." gives "a/b", while "../x" stays "../x".
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (!part.empty() && part != ".") {
            if (!out.empty())
                out += '/';
            out += part;
        }
        start = slash + 1;
    }
    return out;
}

std::string joinName(const std::string &inner, const std::string &name)
{
    if (inner.empty())
        return name;
    if (name.empty())
        return inner;
    return inner + "/" + name;
}

bool hasWildcard(const std::string &s)
{
    return s.find_first_of("*?[") != std::string::npos;
}

bool patternMatches(const std::string &pattern, const std::string &name)
{
    if (pattern == "*")
        return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "/*") == 0) {
        const std::string dir = pattern.substr(0, pattern.size() - 2);
        if (!hasWildcard(dir))
            return name == dir || name.compare(0, dir.size() + 1, dir + "/") == 0;
    }
    if (hasWildcard(pattern))
        return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    // The appended "/" stops "doc" from picking "docs".
    return name == pattern || name.compare(0, pattern.size() + 1, pattern + "/") == 0;
}

std::string unquote(const std::string &s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace arc
