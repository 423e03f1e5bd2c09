/*
 * Checks plain-string entry names; isValidNewEntryName adds its rules on top of isSingleEntryName.
 */
#include "core/browse/entry_names.h"

#include "core/browse/listing_types.h"

namespace bc {

bool isSingleEntryName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(kArchiveSeparator);
}

bool isValidNewEntryName(const QString &name)
{
    // trimmed() catches names made only of whitespace, such as "  ".
    if (!isSingleEntryName(name) || name.trimmed().isEmpty())
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace bc
