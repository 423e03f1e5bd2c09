#pragma once

#include <QString>
#include <QStringView>

namespace bc::update {

// A version a.b.c.d as one number, a in the highest 16 bits, so versions compare as
// numbers. Each part is read as an optional sign and the decimal digits at its start
// (after leading spaces) and keeps its low 16 bits; a missing part counts as 0, so
// "5.73" is 5.73.0.0.
quint64 parseVersion(QStringView text);
// "a.b.c.d" in decimal.
QString versionText(quint64 version);

} // namespace bc::update
