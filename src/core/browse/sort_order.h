#pragma once

#include "core/browse/listing_types.h"

namespace bc {

// Sorts the rows of a view by one of the eight orders. The ".." row always comes
// first; keys are computed once per sort, not once per comparison.
void sortRows(OwningList<ViewRow> &rows, ViewSortOrder order);

// The order a click on a header column gives, from the current order.
ViewSortOrder sortOrderForColumnClick(int column, ViewSortOrder current);
bool isDescending(ViewSortOrder order);

} // namespace bc
