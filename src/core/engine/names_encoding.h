#pragma once

#include <optional>

namespace bc::engine {

// How the names of an open archive are read: whether it holds names stored in a legacy
// code page (a zip or tar made on a system that does not write UTF-8), the page found for
// them, and the page they are decoded with now (the user's choice or the one found).
struct NamesEncoding
{
    bool legacyNames = false;
    int detectedCodePage = 0; // its Windows number; 0 without legacy names
    int codePage = 0;

    bool operator==(const NamesEncoding &) const = default;
};

// The page a request asks the library to decode legacy names with; nullopt: the one the
// archive's names show.
using NameCodePage = std::optional<int>;

} // namespace bc::engine
