#pragma once

#include <QString>

namespace bc {

// A key whose plain comparison gives the logical name order: runs of digits compare
// by value, letters without regard to case. Independent of the process locale.
QString naturalSortKey(const QString &name);

// Compares two names in logical order (builds both keys; sort with precomputed keys).
int naturalCompare(const QString &a, const QString &b);

} // namespace bc
