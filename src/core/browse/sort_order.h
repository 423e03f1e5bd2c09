#pragma once

#include "core/browse/listing_types.h"

namespace bc {

// Sorts the rows of a view by one of the eight orders. The ".." row always comes
// first; keys are computed once per sort, not once per comparison.
void sortRows(OwningList<TFilesFlat> &rows, TSortType order);

// The order a click on a header column gives, from the current order.
TSortType sortOrderForColumnClick(int column, TSortType current);
bool isDescending(TSortType order);

} // namespace bc
