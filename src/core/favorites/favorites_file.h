#pragma once

#include "core/favorites/favorites_list.h"

#include <QString>

namespace bc::favorites {

// The favorites file: $XDG_DATA_HOME/brindlecap/favorites.xml.
QString favoritesFilePath();
// Where earlier builds kept it: the temporary folder's "Pelcor/favorites.xml".
QString legacyFavoritesFilePath();

struct LoadedFavorites
{
    FavoritesList list;
    bool unreadable = false; // the file is there but could not be read as XML
    QString error;
};

// The favorites of the file, in document order: every node after the first "Item" of
// "FavoritesItems" that carries a "Name" attribute. A missing file or a file that does not
// parse gives an empty list.
LoadedFavorites loadFavorites(const QString &file);

// Writes the favorites as the last child "FavoritesItems" of the document element,
// keeping everything else the file holds (the add profile first of all). A new file is
// "root" with an empty "AddProfile" before the favorites. A file that is not XML is set
// aside (setAsideUnreadable) and a new one written; `setAside` receives its new name.
// Favorites whose folder cannot be written into XML are left out of the file.
bool saveFavorites(const QString &file, const FavoritesList &list, QString *setAside = nullptr);

// Moves the file from the temporary folder once: only when `file` does not exist yet and
// the old file is a regular file of this user, in a folder of this user that no one
// else can write to (a shared temporary folder could hold anybody's file). The old file
// is removed once the copy is on disk. True when a file was moved.
bool moveLegacyFavoritesFile(const QString &legacy, const QString &file);

// What start-up does: creates the favorites folder, moves an old file once, and loads.
LoadedFavorites loadFavoritesAtStart(const QString &file = favoritesFilePath(),
                                     const QString &legacy = legacyFavoritesFilePath());

} // namespace bc::favorites
