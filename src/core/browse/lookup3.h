#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace bc {

// Bob Jenkins' lookup3 hashlittle() over raw bytes.
uint32_t hashlittle(const void *key, size_t length, uint32_t initval);

// The ids of folders and file-system rows: hashlittle with initial value 0 over the
// UTF-16LE bytes of the text, read as a signed 32-bit number.
qint32 hashUtf16(const QString &text);

} // namespace bc
