#pragma once

#include "core/browse/listing_types.h"

#include <QStringList>

namespace bc {

// Which type list the add dialog shows: all nine types when exactly one file is selected,
// else the list without the single-stream types ("bzip2", "gzip", "xz").
enum class ArchiveTypeList
{
    Full,
    Short
};

ArchiveTypeList archiveTypeListFor(const OwningList<ViewRow> &selection);

// The type texts of one list, in list order.
QStringList archTypeTexts(ArchiveTypeList listType);

// Index in the full list of an index of the shown list; -1 stays -1.
int fullTypeIndex(ArchiveTypeList listType, int shownIndex);

// Index in the shown list of a full-list index; -1 when that type is not shown.
int shownTypeIndex(ArchiveTypeList listType, int fullIndex);

// "bzip2", "gzip" and "xz": one file per archive, the archive named after it.
bool isSingleStreamType(const QString &typeText);

// The option controls of the dialog as far as the type decides them. An option that is
// off has no value: the lists no selection (-1), the check box unticked.
struct AddOptionValues
{
    static constexpr int kCompressionBest = 4;
    static constexpr int kEncryptionStandard = 2;

    int compression = kCompressionBest;
    bool compressionOn = true;
    int encryption = kEncryptionStandard;
    bool encryptionOn = true;
    bool encryptNames = false;
    bool encryptNamesOn = true;

    bool operator==(const AddOptionValues &) const = default;
};

// Which options a type (full-list index) offers.
struct TypeOptions
{
    bool compression = false;
    bool encryptNames = false;
    bool encryption = false;
};
TypeOptions typeOptions(int fullIndex);

// Switches the options for a chosen type. An option turned off keeps its value here and
// gets it back when a later type turns it on again; an option that stays on or off is
// left as it is.
class AddOptionSwitch
{
public:
    void apply(AddOptionValues &values, int fullIndex);

    int nCompressionIndexBeforDisabling = AddOptionValues::kCompressionBest;
    int nEncryptionIndexBeforDisabling = AddOptionValues::kEncryptionStandard;
    bool namesEncryptionBeforeDisabling = false;
};

} // namespace bc
