// Everything the archiver prints: lines end with CR LF, per-file lines are
// indented, the percentage is redrawn with backspaces, and the summary lines
// keep the keywords and order that callers parse.
#pragma once

#include <cstdint>
#include <string>

namespace arc {

class Console
{
public:
    static Console &instance();

    void setVerbose(bool on) { verbose_ = on; }
    bool verbose() const { return verbose_; }

    // One line; control characters in it are escaped.
    void line(const std::string &text);
    // Exactly the bytes given (help text, a comment the user asked to see).
    void raw(const std::string &text);

    // " <verb> <name> " and then the percentage of the whole operation.
    void beginItem(const std::string &verb, const std::string &name);
    void endItem();
    void setTotal(std::uint64_t total);
    void advance(std::uint64_t bytes);

    // Prints the prompt and reads one line from standard input; end of input
    // throws PasswordError.
    std::string askPassword(bool afterWrongOne);
    // Asks whether to overwrite `name`: 'y', 'n', 'a' (all), 's' (skip all), 'q'.
    char askOverwrite(const std::string &name);

private:
    void drawPercent(bool force);

    bool verbose_ = true;
    bool itemOpen_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    int shown_ = -1;
};

// Control characters (C0 and DEL) as "\xHH": a name printed in a line can never end
// that line, start another or redraw it.
std::string escapeControls(const std::string &text);
bool hasControls(const std::string &text);

std::string groupDigits(std::uint64_t n);
std::string countWord(std::uint64_t n); // "1 file," / "3 files,"

// Summary pieces, e.g. "Testing 3 files, 1,234 bytes" and
// "Tested 3 files, 1,234 => 5,678 bytes. Ratio 21.7%".
std::string sourceLine(const std::string &verb, std::uint64_t count, std::uint64_t bytes);
std::string resultLine(const std::string &verb, std::uint64_t count, std::uint64_t from,
                       std::uint64_t to, std::uint64_t packed, std::uint64_t original);

class Stopwatch
{
public:
    Stopwatch();
    // "<label> time: cpu 0.012 s, real 0.020 s, speed 1,234 KB/s"
    std::string timeLine(const std::string &label, std::uint64_t bytes) const;

private:
    double realStart_;
};

} // namespace arc
