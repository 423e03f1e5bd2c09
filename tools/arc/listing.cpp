/*
 * Formats one row of the archive listing, plus its heading and rule.
 */
#include "listing.h"

#include <cstdio>
#include <ctime>

#include "console.h"

namespace arc {

std::string listingRow(std::int64_t mtime, bool isDir, std::uint64_t size, const std::string &name)
{
    char when[32] = "1980-01-01 00:00:00";
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    // Falls back to the fixed 1980 date when the time cannot be converted or its year is not four
    // digits, keeping the date 19 characters wide.
    if (localtime_r(&t, &tm) && tm.tm_year + 1900 >= 1 && tm.tm_year + 1900 <= 9999)
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    std::string sizeText = "-dir-";
    if (!isDir) {
        // Grouped digits while they fit the twelve columns, plain beyond.
        sizeText = groupDigits(size);
        if (sizeText.size() > 12)
            sizeText = std::to_string(size);
    }
    char col[16];
    // Right-aligned in 12 columns, under "Size" in the heading.
    std::snprintf(col, sizeof col, "%12s", sizeText.c_str());
    return std::string(when) + col + " " + name;
}

std::string listingHeader()
{
    return "Date       Time              Size Name";
}

std::string listingRule()
{
    return std::string(60, '-');
}

} // namespace arc
