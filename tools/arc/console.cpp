/*
 * Writes all of the archiver's output straight to standard output with write, reads answers from
 * standard input and formats the summary lines. Console is one shared instance. setTotal starts a
 * byte count and advance adds to it. Between beginItem and endItem, which are active only in
 * verbose mode, the percentage of the whole total is redrawn in place after the item's name.
 * Prompts read one line byte by byte, with echo turned off for passwords on a terminal. Stopwatch
 * measures wall time from its construction and reports process CPU time with a speed.
 */
#include "console.h"

#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "errors.h"

namespace arc {
namespace {

void writeOut(const std::string &s)
{
    const char *p = s.data();
    std::size_t n = s.size();
    // The loop is needed because write may accept fewer bytes than asked.
    while (n > 0) {
        const ssize_t r = ::write(STDOUT_FILENO, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return; // a closed pipe must not stop the work
        p += r, n -= static_cast<std::size_t>(r);
    }
}

// Reads one line byte by byte so nothing beyond it is consumed.
bool readLine(std::string &out)
{
    out.clear();
    for (;;) {
        char c;
        const ssize_t r = ::read(STDIN_FILENO, &c, 1);
        if (r < 0 && errno == EINTR)
            continue;
        // End of input or a read error returns false only when nothing was read, so a last line
        // without a newline still counts.
        if (r <= 0)
            return !out.empty();
        if (c == '\n')
            break;
        out += c;
    }
    // A trailing CR is dropped so CR LF input gives the same answer.
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    return true;
}

double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // This is the user plus system time of the whole process and all its threads since it started,
    // not only since the Stopwatch began.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string fixed3(double v)
{
    char buf[32];
    // Negative values print as 0.000.
    std::snprintf(buf, sizeof buf, "%.3f", v < 0 ? 0.0 : v);
    return buf;
}

} // namespace

Console &Console::instance()
{
    static Console c;
    return c;
}

void Console::line(const std::string &text)
{
    writeOut(escapeControls(text) + "\r\n");
}

void Console::raw(const std::string &text)
{
    writeOut(text);
}

void Console::beginItem(const std::string &verb, const std::string &name)
{
    if (!verbose_)
        return;
    // Any item still open is closed first, so a new one always starts on its own line.
    endItem();
    itemOpen_ = true;
    shown_ = -1;
    writeOut(" " + verb + " " + escapeControls(name) + " ");
    drawPercent(true);
}

void Console::endItem()
{
    if (!itemOpen_)
        return;
    itemOpen_ = false;
    writeOut("\r\n");
}

void Console::setTotal(std::uint64_t total)
{
    total_ = total;
    done_ = 0;
}

void Console::advance(std::uint64_t bytes)
{
    done_ += bytes;
    if (itemOpen_)
        drawPercent(false);
}

void Console::drawPercent(bool force)
{
    // Example: done 50 of total 200 gives 25. A total of 0 shows 100, and done beyond the total is
    // held at 100.
    const int pct =
        total_ == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(100, done_ * 100 / total_));
    // Unforced draws print only when the whole percent changes, which keeps frequent advance calls
    // cheap.
    if (!force && pct == shown_)
        return;
    shown_ = pct;
    char buf[16];
    // The field is four characters wide and four backspaces return over it, so the next draw
    // overwrites it in place.
    std::snprintf(buf, sizeof buf, "%3d%%\b\b\b\b", pct);
    writeOut(buf);
}

std::string Console::askPassword(bool afterWrongOne)
{
    // One write, so the prompt never starts a chunk the reader receives.
    writeOut(std::string("\r\n") + (afterWrongOne ? "Wrong password\r\n" : "") +
             "  Enter decryption password:");
    termios saved{};
    // Echo is turned off only when standard input is a terminal whose settings could be read;
    // piped input is read as it is.
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string pwd;
    const bool got = readLine(pwd);
    // The settings are restored before the end-of-input check, so the terminal gets its echo back
    // even when this throws.
    if (tty)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    writeOut("\r\n");
    if (!got)
        throw PasswordError("no password given");
    return pwd;
}

char Console::askOverwrite(const std::string &name)
{
    writeOut(" File exists: " + escapeControls(name) +
             "\r\n  Overwrite? (y)es, (n)o, (a)ll, (s)kip all, (q)uit:");
    std::string answer;
    const bool got = readLine(answer);
    writeOut("\r\n");
    if (!got)
        throw Error("no answer to the overwrite question for " + name +
                        " (standard input has ended; use -o+, -o- or -y)",
                    ExitInterrupted);
    // Only the first character counts, lowered by setting bit 0x20 so that 'Y' becomes 'y'; an
    // empty line or any other letter means 'n'.
    const char c = answer.empty() ? 'n' : static_cast<char>(answer[0] | 0x20);
    switch (c) {
    case 'y':
    case 'n':
    case 'a':
    case 's':
    case 'q':
        return c;
    default:
        return 'n';
    }
}

bool hasControls(const std::string &text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

std::string escapeControls(const std::string &text)
{
    if (!hasControls(text))
        return text;
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string groupDigits(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Example: 1234567 has 7 digits, so commas go before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string countWord(std::uint64_t n)
{
    return groupDigits(n) + (n == 1 ? " file," : " files,");
}

std::string sourceLine(const std::string &verb, std::uint64_t count, std::uint64_t bytes)
{
    return verb + " " + countWord(count) + " " + groupDigits(bytes) + " bytes";
}

std::string resultLine(const std::string &verb, std::uint64_t count, std::uint64_t from,
                       std::uint64_t to, std::uint64_t packed, std::uint64_t original)
{
    char ratio[32];
    std::snprintf(
        ratio, sizeof ratio, "%.1f%%",
        original == 0 ? 0.0 : 100.0 * static_cast<double>(packed) / static_cast<double>(original));
    return verb + " " + countWord(count) + " " + groupDigits(from) + " => " + groupDigits(to) +
           " bytes. Ratio " + ratio;
}

Stopwatch::Stopwatch() : realStart_(monotonicSeconds()) {}

std::string Stopwatch::timeLine(const std::string &label, std::uint64_t bytes) const
{
    const double real = monotonicSeconds() - realStart_;
    const double cpu = cpuSeconds();
    // Speed is bytes per second of wall time divided by 1024, with wall time floored at one
    // microsecond so an instant run cannot divide by zero. Example: 2,048,000 bytes in 2 s gives
    // 1,000.
    const auto speed = static_cast<std::uint64_t>(static_cast<double>(bytes) / 1024.0 /
                                                  (real > 1e-6 ? real : 1e-6));
    return label + " time: cpu " + fixed3(cpu) + " s, real " + fixed3(real) + " s, speed " +
           groupDigits(speed) + " KB/s";
}

} // namespace arc
