#pragma once

#include <QString>
#include <optional>

namespace bc {

// The add dialog's default settings, kept as the element "AddProfile" under the document
// element of the favorites file. A value absent from the file stays unset.
struct AddProfile
{
    std::optional<int> archTypeItem;    // type list index
    std::optional<int> addTypeItem;     // mode index
    std::optional<int> compressionItem; // compression index
    std::optional<int> encryptionItem;  // encryption index
    std::optional<bool> passwordShowChecked;
    std::optional<bool> fileNameEncryptionChecked;

    bool operator==(const AddProfile &) const = default;
};

// Writes the profile into the favorites file, replacing an earlier profile and keeping
// everything else the file holds. A missing or empty file is started as "root" with an
// empty "FavoritesItems". Unset values are written as -1 / False. False when the file
// could not be written or is not a readable XML document (it is then left untouched).
bool saveAddProfile(const QString &favoritesFile, const AddProfile &profile);

// The profile from the favorites file; nullopt when the file or the profile is missing.
std::optional<AddProfile> loadAddProfile(const QString &favoritesFile);

} // namespace bc
