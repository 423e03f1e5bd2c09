#pragma once

#include "core/engine/console/pack_info.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace bc {

// Which library operation the summary belongs to; it decides which total is the source size.
enum class SummaryOperation
{
    Test,    // source: unpacked total, result: packed total
    Extract, // source: packed total, result: unpacked total
};

// One field of the summary: selectors 0, 1 and 5 carry `number`, the others `text`.
struct PackInfoField
{
    int selector = 0;
    qint64 number = 0;
    QString text;

    bool operator==(const PackInfoField &) const = default;
};

// Counts and totals of one test or extraction by the library engine.
class LibrarySummary
{
public:
    // Folders are not counted. Sizes the library does not know are passed as 0.
    void addItem(bool isFolder, quint64 unpackedSize, quint64 packedSize);

    quint64 itemCount() const { return m_count; }
    quint64 unpackedBytes() const { return m_unpacked; }
    quint64 packedBytes() const { return m_packed; }
    // 0 bytes, 1 KB, 2 MB, 3 GB: raised while both totals in the unit exceed 1048576.
    int unitLevel() const;

private:
    quint64 m_count = 0;
    quint64 m_unpacked = 0;
    quint64 m_packed = 0;
};

// The summary's fields in the information window's order. `elapsedMs` runs from the
// thread's start to the end of its work.
QList<PackInfoField> summaryFields(const LibrarySummary &summary, SummaryOperation operation,
                                   qint64 elapsedMs, const QLocale &locale = QLocale());

// The summary as the information window shows it: the fields above, applied in order.
console::OperationSummary summaryPackInfo(const LibrarySummary &summary, SummaryOperation operation,
                                          qint64 elapsedMs, const QLocale &locale = QLocale());

} // namespace bc
