/*
 * Reads and writes the program's per-user registry values through RegistryKey: the display
 * options, the stored language tag and the presence flags. Reads that need a value to exist create
 * the key; flag reads and writes only open it, so they never make the key themselves.
 */
#include "core/settings/settings.h"

#include "core/platform/registry.h"

namespace bc {

using platform::Hive;
using platform::RegistryKey;

DisplaySettings readDisplaySettings(const QString &defaultSkinName)
{
    DisplaySettings s;
    // create rather than open, so the default skin name can be written on a first start.
    auto key = RegistryKey::create(Hive::CurrentUser, kProgramKey);
    if (!key)
        return s;
    if (!key->valueExists(settings::SkinName))
        key->writeString(settings::SkinName, defaultSkinName);
    s.skinName = key->readString(settings::SkinName).value_or(QString());
    s.showTree = key->valueExists(settings::DoNotShowExplorer);
    s.dirComboBoxRarStyle = !key->valueExists(settings::DirComboBoxRarStyle);
    s.showExtractedInExplorer = !key->valueExists(settings::ShowExtractedInExplorer);
    return s;
}

std::optional<quint32> readStoredLanguage()
{
    auto key = RegistryKey::create(Hive::CurrentUser, kProgramKey);
    if (!key)
        return std::nullopt;
    return key->readDword(settings::Language);
}

void storeLanguage(quint32 tag)
{
    if (auto key = RegistryKey::create(Hive::CurrentUser, kProgramKey))
        key->writeDword(settings::Language, tag);
}

bool isFlagSet(const QString &name)
{
    // A missing key reads as not set and is not created by the query.
    auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
    return key && key->valueExists(name);
}

void writeFlag(const QString &name, bool checked)
{
    auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
    if (!key)
        return;
    // Present means unchecked, so only a mismatch is written: checked with the value present
    // deletes it, unchecked with it absent writes an empty string, and the other two cases write
    // nothing.
    const bool present = key->valueExists(name);
    if (checked && present)
        key->deleteValue(name);
    else if (!checked && !present)
        key->writeString(name, QString());
}

} // namespace bc
