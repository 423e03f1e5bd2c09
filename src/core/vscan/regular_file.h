#pragma once

#include <QFile>

namespace bc::vscan {

// Opens `file` (its name set) for reading when it is a regular file. A pipe or a device
// put in a scanned file's place would block the open or never end, and Stop cannot reach
// a thread blocked in open().
bool openRegularFile(QFile &file);

} // namespace bc::vscan
