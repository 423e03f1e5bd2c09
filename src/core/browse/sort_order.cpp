/*
 * Sorts view rows by moving each into a Keyed entry that holds only the key the chosen order
 * needs, sorting those entries and moving the rows back. The ".." folder row goes first in every
 * order, and only the name orders separate folders from files. sortOrderForColumnClick maps header
 * clicks onto the eight orders, and isDescending relies on their alternation of ascending and
 * descending.
 */
#include "core/browse/sort_order.h"

#include "core/browse/natural_order.h"

#include <algorithm>
#include <limits>

namespace bc {

namespace {

// Every key is computed once per row before sorting: date conversions and natural
// name keys are far too costly to repeat inside comparisons.
struct Keyed
{
    std::unique_ptr<ViewRow> row;
    QString nameKey;
    QByteArray typeKey;
    qint64 number = 0; // size or date
    bool parent = false;
};

bool isParentRow(const ViewRow &r)
{
    // Unlike isParentRowName, this test also requires the row to be a folder.
    return r.isFolder && r.name == kParentRowName;
}

// Dates closer than one millisecond are equal.
qint64 dateKey(const ViewRow &r)
{
    // Rows without a valid date get the smallest key, so they come first in DateA and last in
    // DateD.
    return r.date.isValid() ? r.date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QByteArray typeKey(const ViewRow &r)
{
    // A row without a file type sorts with an empty extension, ahead of every other extension in
    // TypeA.
    return r.fileType ? r.fileType->extension : QByteArray();
}

} // namespace

bool isDescending(ViewSortOrder order)
{
    // The orders alternate ascending and descending, so odd values descend: DateD is 7.
    return int(order) % 2 == 1;
}

ViewSortOrder sortOrderForColumnClick(int column, ViewSortOrder current)
{
    // Name and type start ascending, size and date descending, and any column past 2 means date.
    // From NameA, clicking column 1 gives SizeD, then SizeA, then SizeD again.
    switch (column) {
    case 0:
        return current == ViewSortOrder::NameA ? ViewSortOrder::NameD : ViewSortOrder::NameA;
    case 1:
        return current == ViewSortOrder::SizeD ? ViewSortOrder::SizeA : ViewSortOrder::SizeD;
    case 2:
        return current == ViewSortOrder::TypeA ? ViewSortOrder::TypeD : ViewSortOrder::TypeA;
    default:
        return current == ViewSortOrder::DateD ? ViewSortOrder::DateA : ViewSortOrder::DateD;
    }
}

void sortRows(OwningList<ViewRow> &rows, ViewSortOrder order)
{
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // Every row must be non-null, since it is dereferenced here.
    for (auto &r : rows) {
        Keyed k;
        k.parent = isParentRow(*r);
        switch (order) {
        case ViewSortOrder::NameA:
        case ViewSortOrder::NameD:
            k.nameKey = naturalSortKey(r->name);
            break;
        case ViewSortOrder::SizeA:
        case ViewSortOrder::SizeD:
            k.number = r->size;
            break;
        case ViewSortOrder::TypeA:
        case ViewSortOrder::TypeD:
            k.typeKey = typeKey(*r);
            break;
        case ViewSortOrder::DateA:
        case ViewSortOrder::DateD:
            k.number = dateKey(*r);
            break;
        }
        k.row = std::move(r);
        keyed.push_back(std::move(k));
    }

    auto less = [order](const Keyed &l, const Keyed &r) {
        if (l.parent != r.parent)
            return l.parent;
        const ViewRow &a = *l.row;
        const ViewRow &b = *r.row;
        switch (order) {
        case ViewSortOrder::NameA:
            if (a.isFolder != b.isFolder)
                return a.isFolder;
            return l.nameKey < r.nameKey;
        case ViewSortOrder::NameD:
            // In NameD, files come before folders, the reverse of NameA.
            if (a.isFolder != b.isFolder)
                return b.isFolder;
            return r.nameKey < l.nameKey;
        case ViewSortOrder::SizeA:
        case ViewSortOrder::DateA:
            return l.number < r.number;
        case ViewSortOrder::SizeD:
        case ViewSortOrder::DateD:
            return r.number < l.number;
        case ViewSortOrder::TypeA:
            return l.typeKey < r.typeKey;
        case ViewSortOrder::TypeD:
            return r.typeKey < l.typeKey;
        }
        return false;
    };
    std::sort(keyed.begin(), keyed.end(), less);

    // The moved-from pointers are null, so the list is cleared and refilled in sorted order.
    rows.clear();
    for (auto &k : keyed)
        rows.push_back(std::move(k.row));
}

} // namespace bc
