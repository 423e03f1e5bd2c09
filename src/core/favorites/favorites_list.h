#pragma once

#include "core/browse/folder_tree_builder.h"

#include <QList>
#include <QString>

#include <optional>

namespace bc::favorites {

// One favorite folder and the name it is shown under.
struct Favorite
{
    QString name;
    QString path;

    friend bool operator==(const Favorite &, const Favorite &) = default;
};

// The favorites in display order.
using FavoritesList = QList<Favorite>;

// The main menu has this many favorite entries; the rest are reached through the manager.
inline constexpr int kMenuEntries = 10;
// A menu entry shows at most this many characters of the name.
inline constexpr int kMenuCaptionLength = 120;

// The first 120 characters of the name (never half of a surrogate pair), with "&" doubled
// so the menu shows it instead of underlining the next letter, and line breaks and tabs
// (which would split the entry) turned into spaces.
QString menuCaption(const QString &name);

// The entries a menu shows: one caption per favorite, at most kMenuEntries.
QStringList menuCaptions(const FavoritesList &list);

// The index a menu entry stands for: the last character of its object name
// ("menuItemFavorite7" -> 7); nullopt when it is no digit.
std::optional<int> menuEntryIndex(const QString &objectName);

// Choosing favorite `index` from the menu.
struct FavoriteTarget
{
    bool inList = false; // the index names a favorite
    bool folderExists = false;
    QString folder; // the path without trailing separators ("/" stays)
};
FavoriteTarget favoriteTarget(const FavoritesList &list, int index);

// Names as the dialogs store them: a new favorite's name is trimmed, a rename keeps what
// was typed. Characters an XML file cannot hold are dropped from both.
QString nameForAdd(const QString &typed);
QString nameForRename(const QString &typed);

// False when the text holds a character that XML 1.0 cannot carry (control characters
// other than tab, line feed and carriage return, lone surrogates, U+FFFE, U+FFFF). Such a
// folder cannot be kept in the favorites file.
bool isStorableText(const QString &text);

// Swaps row with the one before (after); false, and nothing changes, at the first (last)
// row or outside the list.
bool moveUp(FavoritesList &list, int row);
bool moveDown(FavoritesList &list, int row);
// Removes the favorites at these rows, highest first so the other indexes stay valid.
// Duplicates and rows outside the list are ignored. Returns how many were removed.
int removeRows(FavoritesList &list, QList<int> rows);

// The favorites as the folder tree's Favorites node takes them.
QList<FavoriteFolder> treeFolders(const FavoritesList &list);

} // namespace bc::favorites
