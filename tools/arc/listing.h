// The listing table: 19 columns of date and time, the size right-aligned in
// columns 20 to 31 (or "-dir-"), a blank, and the name from column 33.
#pragma once

#include <cstdint>
#include <string>

namespace arc {

std::string listingRow(std::int64_t mtime, bool isDir, std::uint64_t size, const std::string &name);
std::string listingHeader();
std::string listingRule();

} // namespace arc
