#pragma once

// The fields of a tar header block that more than one reader needs.

#include <cstdint>
#include <optional>

namespace bc::sevenzip {

constexpr int kTarBlockSize = 512;

// A numeric field: octal digits after optional blanks, or GNU base-256 when the top bit of
// the first byte is set. Nullopt for a value beyond 64 bits.
std::optional<std::uint64_t> tarNumber(const char *field, int width);

// Whether the stored checksum adds up: the block summed with its own field as blanks. Old
// tools summed signed bytes, which differs once a name holds bytes above 127; either sum is
// taken. `block` holds kTarBlockSize bytes.
bool tarChecksumMatches(const char *block);

} // namespace bc::sevenzip
