/*
 * Keeps exact byte totals and a file count for one library test or extraction, then turns them
 * into the information window's fields. summaryFields picks one unit from unitLevel, shifts both
 * totals into it, and lists counts, sizes, ratio, real time, speed and a fixed processor time.
 * summaryPackInfo walks those fields in order and copies each one into the matching
 * OperationSummary member as text.
 */
#include "core/dialogs/library_summary.h"

#include "core/dialogs/pack_info_fields.h"
#include "core/util/size_units.h"

#include <QCoreApplication>

#include <limits>

namespace bc {

namespace {

// The limit within the current unit: both totals must be above this many units before the next
// unit, 1024 times larger, is used.
constexpr quint64 kUnitStep = 1048576;
constexpr int kLargestUnit = 3;

quint64 saturatingAdd(quint64 a, quint64 b)
{
    // Clamps at the maximum instead of wrapping, so a very large total never turns into a small
    // one.
    return b > std::numeric_limits<quint64>::max() - a ? std::numeric_limits<quint64>::max()
                                                       : a + b;
}

quint64 inUnit(quint64 bytes, int level)
{
    // Each level divides by 1024: at level 2, 5242880 bytes become 5.
    return bytes >> (10 * level);
}

} // namespace

void LibrarySummary::addItem(bool isFolder, quint64 unpackedSize, quint64 packedSize)
{
    if (isFolder)
        return;
    // Exact byte totals: dividing every item by the unit as it grows would drop all
    // files smaller than the unit once it has grown.
    m_unpacked = saturatingAdd(m_unpacked, unpackedSize);
    m_packed = saturatingAdd(m_packed, packedSize);
    ++m_count;
}

int LibrarySummary::unitLevel() const
{
    int level = 0;
    // Both totals must be above the step. With 3 GB unpacked but 500 KB packed, the packed 512000
    // bytes are not above 1048576, so the level stays 0 and both sizes show in bytes.
    while (level < kLargestUnit && inUnit(m_unpacked, level) > kUnitStep &&
           inUnit(m_packed, level) > kUnitStep)
        ++level;
    return level;
}

QList<PackInfoField> summaryFields(const LibrarySummary &summary, SummaryOperation operation,
                                   qint64 elapsedMs, const QLocale &locale)
{
    // A copy without group separators, used for the ratio and speed texts; the caller's locale is
    // left unchanged.
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);

    const int level = summary.unitLevel();
    const QString unit = sizeUnitName(level);
    const quint64 unpacked = inUnit(summary.unpackedBytes(), level);
    const quint64 packed = inUnit(summary.packedBytes(), level);
    const auto sizeText = [&unit](quint64 total) { return QString::number(total) + u' ' + unit; };
    // The count is clamped into qint64, the field's number type.
    const qint64 count =
        qint64(std::min<quint64>(summary.itemCount(), quint64(std::numeric_limits<qint64>::max())));
    // A zero or negative elapsed time counts as 10 ms, so the speed division below never divides
    // by zero.
    const qint64 ms = elapsedMs > 0 ? elapsedMs : 10;

    QList<PackInfoField> fields;
    fields.append({PackInfoSelector::InpFilesQuantity, count, {}});
    fields.append({PackInfoSelector::OutFilesQuantity, count, {}});
    const bool test = operation == SummaryOperation::Test;
    // The source size comes first: unpacked for a test and packed for an extraction, as
    // SummaryOperation defines them.
    fields.append({PackInfoSelector::InpSize, 0, sizeText(test ? unpacked : packed)});
    fields.append({PackInfoSelector::OutSize, 0, sizeText(test ? packed : unpacked)});
    // There is no ratio field when the unpacked total is zero. Example: 250 packed bytes of 1000
    // unpacked give 25.00.
    if (summary.unpackedBytes() != 0) {
        const double ratio =
            double(summary.packedBytes()) * 100.0 / double(summary.unpackedBytes());
        fields.append({PackInfoSelector::Ratio, 0, numbers.toString(ratio, 'f', 2)});
    }
    fields.append({PackInfoSelector::TimeReal, ms, {}});
    // Speed uses the unpacked total already shifted into the unit: 20 units in 2000 ms gives 20 *
    // 1000 / 2000 = 10 units per second.
    const double speed = double(unpacked) * 1000.0 / double(ms);
    fields.append({PackInfoSelector::Speed, 0,
                   numbers.toString(speed, 'f', 0) + u' ' + unit + u'/' +
                       QCoreApplication::translate("bc::LibrarySummary", "s", "seconds")});
    // A fixed "c", the value processorTimeShown treats as the library engines' own, so the
    // processor-time row is hidden.
    fields.append({PackInfoSelector::TimeCPU, 0, QStringLiteral("c")});
    return fields;
}

console::OperationSummary summaryPackInfo(const LibrarySummary &summary, SummaryOperation operation,
                                          qint64 elapsedMs, const QLocale &locale)
{
    console::OperationSummary info;
    for (const PackInfoField &field : summaryFields(summary, operation, elapsedMs, locale)) {
        QString value = field.text;
        // Count and time selectors carry their value in number, which is turned into decimal text
        // here.
        if (!packInfoFieldIsText(field.selector))
            value = QString::number(field.number);
        switch (field.selector) {
        case PackInfoSelector::InpFilesQuantity:
            info.inputFiles = value;
            break;
        case PackInfoSelector::OutFilesQuantity:
            info.outputFiles = value;
            break;
        case PackInfoSelector::InpSize:
            info.inputSize = value;
            break;
        case PackInfoSelector::OutSize:
            info.outputSize = value;
            break;
        case PackInfoSelector::Ratio:
            info.ratio = value;
            break;
        case PackInfoSelector::TimeReal:
            // Only the real time gets a unit appended at this step.
            info.realTime = value + QStringLiteral(" ms");
            break;
        case PackInfoSelector::Speed:
            info.speed = value;
            break;
        case PackInfoSelector::TimeCPU:
            info.cpuTime = value;
            break;
        }
    }
    return info;
}

} // namespace bc
