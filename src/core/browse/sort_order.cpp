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
    std::unique_ptr<TFilesFlat> row;
    QString nameKey;
    QByteArray typeKey;
    qint64 number = 0; // size or date
    bool parent = false;
};

bool isParentRow(const TFilesFlat &r)
{
    return r.isFolder && r.Name == kParentRowName;
}

// Dates closer than one millisecond are equal.
qint64 dateKey(const TFilesFlat &r)
{
    return r.date.isValid() ? r.date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QByteArray typeKey(const TFilesFlat &r)
{
    return r.ftype ? r.ftype->TypeExt : QByteArray();
}

} // namespace

bool isDescending(TSortType order)
{
    return int(order) % 2 == 1;
}

TSortType sortOrderForColumnClick(int column, TSortType current)
{
    switch (column) {
    case 0:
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
    for (auto &r : rows) {
        Keyed k;
        k.parent = isParentRow(*r);
        switch (order) {
        case TSortType::NameA:
        case TSortType::NameD:
            k.nameKey = naturalSortKey(r->Name);
            break;
        case TSortType::SizeA:
        case TSortType::SizeD:
            k.number = r->size;
            break;
        case TSortType::TypeA:
        case TSortType::TypeD:
            k.typeKey = typeKey(*r);
            break;
        case TSortType::DateA:
        case TSortType::DateD:
            k.number = dateKey(*r);
            break;
        }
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
            if (a.isFolder != b.isFolder)
                return b.isFolder;
            return r.nameKey < l.nameKey;
        case TSortType::SizeA:
        case TSortType::DateA:
            return l.number < r.number;
        case TSortType::SizeD:
        case TSortType::DateD:
            return r.number < l.number;
        case TSortType::TypeA:
            return l.typeKey < r.typeKey;
        case TSortType::TypeD:
            return r.typeKey < l.typeKey;
        }
        return false;
    };
    std::sort(keyed.begin(), keyed.end(), less);

    rows.clear();
    for (auto &k : keyed)
        rows.push_back(std::move(k.row));
}

} // namespace bc
