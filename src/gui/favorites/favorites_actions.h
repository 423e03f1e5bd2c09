#pragma once

#include "core/favorites/favorites_list.h"

#include <QString>

class QObject;
class QWidget;

namespace bc {

class FavoritesAddDialog;

// What the main window does with favorites, apart from its own fields.

// MakeFavoritesMenu: the actions named "menuItemFavorite0" ... "menuItemFavorite9"
// (case-insensitive) among the window's children show the first ten favorites' names
// (cut to 120 characters); entries without a favorite are hidden.
void makeFavoritesMenu(QObject *window, const favorites::FavoritesList &list);

// The shell's folder browser: a folder chosen by the user, or empty. `start` is selected
// first when it is a folder.
QString chooseFavoriteFolder(QWidget *owner, const QString &start);

// Writes the favorites file; tells the user when it failed or when an unreadable file was
// set aside to make room. True when the file was written.
bool saveFavoritesWithNotice(QWidget *parent, const QString &file,
                             const favorites::FavoritesList &list);

// Appends the folder as a favorite named after itself, lets the user name it in the add
// dialog, and keeps it (the name trimmed) or removes it again. True when it was kept.
// A folder whose name the favorites file cannot hold is refused with a message.
bool addFavoriteThroughDialog(QWidget *parent, favorites::FavoritesList &list,
                              const QString &folder, FavoritesAddDialog &dialog);

// FavoritesAddExecute, after the caller checked it is in the file-system view: adds the
// address text as a favorite through the dialog and saves the file. The caller rebuilds
// the menu and the tree afterwards.
bool addCurrentFolderToFavorites(QWidget *parent, favorites::FavoritesList &list,
                                 const QString &file, const QString &addressText,
                                 FavoritesAddDialog &dialog);

} // namespace bc
