/*
 * Turns the argument list into Options. Switches are matched by exact text or by prefix until a
 * "--" is seen. Every other argument is positional: the first is the command, the second the
 * archive name, and the rest are names. An "@path" argument after the archive is remembered
 * together with how many names came before it. After the loop, the list file's lines are spliced
 * into the names at that point, so names and list contents keep their command-line order. List
 * files are decoded by their byte-order mark.
 */
#include "cli.h"

#include <fstream>
#include <iterator>

#include "errors.h"
#include "names.h"
#include "password_fd.h"

namespace arc {
namespace {

bool startsWith(const std::string &s, const char *p)
{
    // rfind starting at position 0 can only match at the front, so this is a prefix test.
    return s.rfind(p, 0) == 0;
}

// Encodes one code point in 1 to 4 bytes. For example, 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

std::string utf16ToUtf8(const std::string &bytes, std::size_t start, bool bigEndian)
{
    std::string out;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<std::uint8_t>(bytes[i]);
        const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
        // Joins two bytes into one 16-bit unit in the chosen byte order.
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    if ((bytes.size() - start) % 2 != 0)
        throw UsageError("list file has an odd number of bytes for UTF-16");
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // A high surrogate must be followed by a low one. For example, 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xd800 && cp < 0xdc00) {
            // Fewer than four bytes remain from i, so there is no room for the low half.
            if (i + 3 >= bytes.size())
                throw UsageError("list file has a broken UTF-16 surrogate pair");
            const std::uint32_t low = unit(i + 2);
            if (low < 0xdc00 || low >= 0xe000)
                throw UsageError("list file has a broken UTF-16 surrogate pair");
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        } else if (cp >= 0xdc00 && cp < 0xe000) {
            throw UsageError("list file has a broken UTF-16 surrogate pair");
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::vector<std::string> readList(const std::string &path, bool utf16)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read list file " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeListFile(bytes, utf16);
}

bool isCommand(const std::string &c)
{
    for (const char *k : {"l", "t", "x", "e", "a", "u", "f", "d", "cw", "ch"})
        if (c == k)
            return true;
    return false;
}

} // namespace

std::vector<std::string> decodeListFile(const std::string &bytes, bool utf16)
{
    std::string text;
    // A byte-order mark takes precedence over the `utf16` flag; the flag only matters for text
    // without a mark.
    if (startsWith(bytes, "\xff\xfe"))
        text = utf16ToUtf8(bytes, 2, false);
    else if (startsWith(bytes, "\xfe\xff"))
        text = utf16ToUtf8(bytes, 2, true);
    else if (startsWith(bytes, "\xef\xbb\xbf"))
        text = bytes.substr(3);
    else if (utf16)
        text = utf16ToUtf8(bytes, 0, false);
    else
        text = bytes;
    std::vector<std::string> names;
    std::string current;
    // CR and LF each end a line, and empty lines are dropped, so CRLF endings and blank lines add
    // no names.
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!current.empty())
                names.push_back(unquote(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        names.push_back(unquote(current));
    return names;
}

Options parseCommandLine(const std::vector<std::string> &args)
{
    Options o;
    std::vector<std::string> positional;
    // The position is the number of names that came before the list file.
    std::vector<std::pair<std::size_t, std::string>> lists; // position among names, path
    bool utf16Lists = false;
    bool switchesDone = false;
    for (const std::string &a : args) {
        // Arguments after "--", empty ones and a lone "-" are positional.
        if (switchesDone || a.size() < 2 || a[0] != '-') {
            // "@" marks a list file only after the command and archive are known. Before that it
            // is an ordinary positional, such as an archive name starting with "@".
            if (!a.empty() && a[0] == '@' && positional.size() >= 2) {
                lists.emplace_back(positional.size() - 2, unquote(a.substr(1)));
                continue;
            }
            // "@" inside quotes, as `"@"<path>""` reaches us without them
            if (startsWith(a, "\"@") && positional.size() >= 2) {
                lists.emplace_back(positional.size() - 2, unquote(unquote(a).substr(1)));
                continue;
            }
            positional.push_back(unquote(a));
            continue;
        }
        if (a == "--") {
            switchesDone = true;
        } else if (startsWith(a, "--password-fd=")) {
            o.password = readPasswordFd(a.substr(14));
            o.encryptHeaders = false;
        } else if (startsWith(a, "--header-password-fd=")) {
            o.password = readPasswordFd(a.substr(21));
            o.encryptHeaders = true;
        } else if (startsWith(a, "-hp")) {
            o.password = a.substr(3);
            o.encryptHeaders = true;
        } else if (startsWith(a, "-dp")) {
            o.baseDir = unquote(a.substr(3));
        } else if (startsWith(a, "-ap")) {
            o.inner = normalizeName(unquote(a.substr(3)));
        } else if (startsWith(a, "-ae=")) {
            o.cipher = parseCipherSpec(a.substr(4));
        } else if (startsWith(a, "-scl")) {
            std::string cs = a.substr(4);
            for (char &c : cs)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (cs == "utf-16" || cs == "utf16" || cs == "utf-16le")
                utf16Lists = true;
            else if (cs != "utf-8" && cs != "utf8")
                throw UsageError("unsupported list-file charset " + a.substr(4));
        } else if (a == "-op") {
            o.overwrite = Overwrite::Ask;
        } else if (a == "-o+") {
            o.overwrite = Overwrite::All;
        } else if (a == "-o-") {
            o.overwrite = Overwrite::Skip;
        } else if (a == "-y") {
            o.yes = true;
        } else if (startsWith(a, "-i") && a.size() == 3 && a[2] >= '0' && a[2] <= '9') {
            o.info = a[2] - '0';
        } else if (startsWith(a, "-z")) {
            o.commentFile = unquote(a.substr(2));
        } else if (a == "-mx") {
            o.level = 6;
        } else if (startsWith(a, "-m") && a.size() == 3 && a[2] >= '0' && a[2] <= '5') {
            o.level = a[2] - '0';
        } else if (startsWith(a, "-p")) {
            o.password = a.substr(2);
            o.encryptHeaders = false;
        } else {
            throw UsageError("unknown option " + a);
        }
    }
    if (positional.empty())
        throw UsageError("no command given (try arc --help)");
    o.command = positional[0];
    if (!isCommand(o.command))
        throw UsageError("unknown command \"" + o.command + "\" (try arc --help)");
    if (positional.size() < 2)
        throw UsageError("no archive name given");
    o.archive = positional[1];
    std::size_t listIndex = 0;
    // The loop runs one step past the last positional so that list files given after the final
    // name are still read. For example, "a x f1 @l f2" yields f1, then the lines of l, then f2.
    for (std::size_t i = 2; i <= positional.size(); ++i) {
        while (listIndex < lists.size() && lists[listIndex].first == i - 2) {
            for (std::string &n : readList(lists[listIndex].second, utf16Lists))
                o.names.push_back(std::move(n));
            ++listIndex;
        }
        if (i < positional.size())
            o.names.push_back(positional[i]);
    }
    // An empty password is treated as no password at all.
    if (o.password && o.password->empty())
        o.password.reset();
    return o;
}

} // namespace arc
