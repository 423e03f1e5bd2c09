#pragma once

#include "core/platform/reg_hive.h"

#include <QString>

#include <functional>
#include <memory>

namespace bc::platform::detail {

enum class HiveChange
{
    Unchanged,
    Changed,
    Refused
};

// Reads and writes hive files for the whole process. Reads come from a cache that is
// refreshed whenever the file changed on disk (another process wrote it). Writes hold an
// exclusive lock on "<hive>.lock", re-read the file, apply the change and rename a
// temporary file over the hive, so concurrent writers never lose each other's values.
// A hive file that does not parse is reported once, kept aside as
// "<hive>.corrupt-<timestamp>" and replaced by an empty hive.
class HiveStore
{
public:
    static HiveStore &instance();

    std::shared_ptr<const RegHive> read(const QString &file, const QString &rootName);
    // False when the hive cannot be written or the change refused.
    bool modify(const QString &file, const QString &rootName,
                const std::function<HiveChange(RegHive &)> &change);

private:
    HiveStore() = default;
    struct Impl;
    Impl &impl();
};

} // namespace bc::platform::detail
