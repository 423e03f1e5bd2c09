#pragma once

#include <QString>

namespace bc {

// True when `name` names one entry of a folder and nothing beyond it: not empty, not "."
// or "..", and without a separator. Entries that exist may have any such name.
bool isSingleEntryName(const QString &name);

// A name the user gives to an entry, on disk or inside an archive: a single entry name
// that is not blank and holds no control character, which would hide what it is.
bool isValidNewEntryName(const QString &name);

} // namespace bc
