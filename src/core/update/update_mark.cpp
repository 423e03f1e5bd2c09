#include "core/update/update_mark.h"

#include "core/platform/registry.h"

namespace bc::update {

namespace {

using platform::Hive;
using platform::RegistryKey;
using platform::RegType;

// The mark was read into a 32-byte buffer; a longer value was never written by us.
constexpr int kMaxMarkLength = 31;

} // namespace

quint32 dayNumber(QDate date)
{
    return quint32(date.month()) * 4096u + quint32(date.day());
}

bool isUpdateCheckDue(const QString &ownVersion, QDate todayUtc)
{
    const auto key = RegistryKey::open(Hive::CurrentUser, kMarkKey);
    if (!key)
        return true;
    const std::optional<QString> mark = key->readString(kProductNumber);
    if (!mark || mark->size() > kMaxMarkLength)
        return true;
    // Whole values are compared: a mark of "40971" (11 October) must not hold back the
    // check on 1 January (4097), nor a skipped 15.72.0.5625 hold back 5.72.0.5625.
    const QString text = mark->trimmed();
    if (!text.contains(u'.'))
        return text != QString::number(dayNumber(todayUtc));
    return text != ownVersion;
}

void storeUpdateMark(bool skip, const QString &ownVersion, QDate todayUtc)
{
    auto key = RegistryKey::create(Hive::CurrentUser, kMarkKey);
    if (!key)
        return;
    key->writeString(kProductNumber, skip ? ownVersion : QString::number(dayNumber(todayUtc)),
                     RegType::ExpandString);
}

} // namespace bc::update
