/*
 * Parses the numeric fields of a tar header block and checks its checksum. tarChecksumMatches
 * first requires a leading octal digit, then reads the stored value through tarNumber. It compares
 * that value with two sums of the block: one over unsigned bytes and one over signed bytes.
 */
#include "core/engine/sevenzip/tar_header.h"

namespace bc::sevenzip {

namespace {

// The checksum field covers bytes 148 to 155 of the header, and these are exactly the eight bytes
// counted as blanks when summing.
constexpr int kChecksumAt = 148;
constexpr int kChecksumWidth = 8;

} // namespace

std::optional<std::uint64_t> tarNumber(const char *field, int width)
{
    const auto first = static_cast<unsigned char>(field[0]);
    if (first & 0x80) {
        // Big-endian; more than 8 bytes of value is beyond any file.
        std::uint64_t value = 0;
        for (int i = 1; i < width; ++i) {
            // With width 12, bytes 1 to 3 must be zero and bytes 4 to 11 carry the value; the
            // zeros shifted in beforehand leave the result unchanged.
            if (i < width - 8 && field[i] != 0)
                return std::nullopt;
            value = (value << 8) | static_cast<unsigned char>(field[i]);
        }
        // Only a first byte of exactly 0x80 is accepted; any other byte with the top bit set, such
        // as 0xFF, gives nullopt.
        return first == 0x80 ? std::optional(value) : std::nullopt;
    }
    std::uint64_t value = 0;
    int i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    // Reading stops at the first non-octal byte (a NUL or a trailing blank), so "0000644" with a
    // NUL after it gives 420, and a field with no digits gives 0.
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Below 2^60, value * 8 + 7 still fits, so the check runs before each multiply.
        if (value >> 60)
            return std::nullopt;
        value = value * 8 + std::uint64_t(field[i] - '0');
    }
    return value;
}

bool tarChecksumMatches(const char *block)
{
    const char *field = block + kChecksumAt;
    // A field without one digit is no checksum (a block of zeros has none).
    int digit = 0;
    while (digit < kChecksumWidth && field[digit] == ' ')
        ++digit;
    // Eight blanks, or a NUL first as in a block of zeros, means no digit.
    if (digit == kChecksumWidth || field[digit] < '0' || field[digit] > '7')
        return false;
    const std::optional<std::uint64_t> stored = tarNumber(field, kChecksumWidth);
    std::int64_t unsignedSum = 0;
    std::int64_t signedSum = 0;
    for (int i = 0; i < kTarBlockSize; ++i) {
        const char c = (i >= kChecksumAt && i < kChecksumAt + kChecksumWidth) ? ' ' : block[i];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return stored && (std::int64_t(*stored) == unsignedSum || std::int64_t(*stored) == signedSum);
}

} // namespace bc::sevenzip
