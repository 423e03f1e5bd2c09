/*
 * Sorts the flat listing rows in place for a TSortType and maps a header click to the next order.
 * sortRows moves each row into a keyed wrapper, sorts, then moves the rows back. The parent row
 * always comes first, and name orders also group folders and files.
 */
#include "browse/sort_order.h"

#include "browse/natural_order.h"

#include <algorithm>
#include <limits>

namespace bc {

namespace {

struct Keyed
{
    std::unique_ptr<TFilesFlat> row;
    QString nameKey;
    bool parent = false;
};

bool isParentRow(const TFilesFlat &r)
{
    return r.isFolder && r.Name == kParentRowName;
}

// Dates closer than one millisecond are equal.
qint64 dateKey(const TFilesFlat &r)
{
    // Invalid dates sort as the earliest possible value.
    return r.date.isValid() ? r.date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QByteArray typeKey(const TFilesFlat &r)
{
    return r.ftype ? r.ftype->TypeExt : QByteArray();
}

} // namespace

bool isDescending(TSortType order)
{
    // Relies on ascending and descending orders alternating, with the descending ones at odd
    // values.
    return int(order) % 2 == 1;
}

TSortType sortOrderForColumnClick(int column, TSortType current)
{
    switch (column) {
    case 0:
        // Name and type start ascending, while size and date start descending. Clicking the same
        // column again flips the direction.
        return current == TSortType::NameA ? TSortType::NameD : TSortType::NameA;
    case 1:
        return current == TSortType::SizeD ? TSortType::SizeA : TSortType::SizeD;
    case 2:
        return current == TSortType::TypeA ? TSortType::TypeD : TSortType::TypeA;
    default:
        return current == TSortType::DateD ? TSortType::DateA : TSortType::DateD;
    }
}

void sortRows(OwningList<TFilesFlat> &rows, TSortType order)
{
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    const bool byName = order == TSortType::NameA || order == TSortType::NameD;
    for (auto &r : rows) {
        Keyed k;
        k.parent = isParentRow(*r);
        if (byName)
            k.nameKey = naturalSortKey(r->Name);
        k.row = std::move(r);
        keyed.push_back(std::move(k));
    }

    auto less = [order](const Keyed &l, const Keyed &r) {
        if (l.parent != r.parent)
            return l.parent;
        const TFilesFlat &a = *l.row;
        const TFilesFlat &b = *r.row;
        switch (order) {
        case TSortType::NameA:
            if (a.isFolder != b.isFolder)
                return a.isFolder;
            return l.nameKey < r.nameKey;
        case TSortType::NameD:
            // When one row is a folder, this returns true for the file, so descending by name
            // lists files before folders, the reverse of NameA.
            if (a.isFolder != b.isFolder)
                return b.isFolder;
            return r.nameKey < l.nameKey;
        case TSortType::SizeA:
            return a.size < b.size;
        case TSortType::SizeD:
            return b.size < a.size;
        case TSortType::TypeA:
            return typeKey(a) < typeKey(b);
        case TSortType::TypeD:
            return typeKey(b) < typeKey(a);
        case TSortType::DateA:
            return dateKey(a) < dateKey(b);
        case TSortType::DateD:
            return dateKey(b) < dateKey(a);
        }
        return false;
    };
    // std::sort is not stable, so rows with equal keys may change their relative order.
    std::sort(keyed.begin(), keyed.end(), less);

    rows.clear();
    for (auto &k : keyed)
        rows.push_back(std::move(k.row));
}

} // namespace bc
