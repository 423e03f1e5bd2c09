// The main window's favorites, the update check, help, support and the About box.
#include "core/favorites/favorites_file.h"
#include "core/platform/logging.h"
#include "core/settings/strings.h"
#include "core/update/update_site.h"
#include "core/update/web_pages.h"
#include "gui/about/about_dialog.h"
#include "gui/about/update_prompts.h"
#include "gui/app/main_window.h"
#include "gui/favorites/favorites_actions.h"
#include "gui/favorites/favorites_add_dialog.h"
#include "gui/favorites/favorites_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace bc {

void MainWindow::loadFavorites()
{
    // The favorites file is read once here; the manager and the add command write to it later.
    const favorites::LoadedFavorites loaded =
        favorites::loadFavoritesAtStart(m_context.favoritesFile);
    // A file that does not parse must not stop the start; it is set aside at the next save.
    if (loaded.unreadable)
        qCWarning(lcBrindlecap).noquote() << "Favorites not read:" << loaded.error;
    m_favorites = loaded.list;
    makeFavoritesMenu(this, m_favorites);
}

void MainWindow::refreshFavorites()
{
    // The menu and the folder tree are both rebuilt after every change to the list.
    makeFavoritesMenu(this, m_favorites);
    initFolderTree();
}

void MainWindow::openFavorite(int index)
{
    const favorites::FavoriteTarget target = favorites::favoriteTarget(m_favorites, index);
    // An index past the end of the list does nothing; an entry whose folder no longer exists only
    // gives a notice.
    if (!target.inList)
        return;
    if (!target.folderExists) {
        showNotice(strings().strlNoFolder, 1000);
        return;
    }
    navigateTo(target.folder);
}

void MainWindow::connectFavoritesAndHelp()
{
    connect(action("FavoritesManager"), &QAction::triggered, this, [this] {
        // The manager is told the current folder and whether it is a file-system one before it
        // reloads; the menu is rebuilt after it closes, whatever the result.
        m_favoritesDialog->setCurrentFolder(ed->text(), m_fileSystemView);
        m_favoritesDialog->reload();
        m_favoritesDialog->exec();
        refreshFavorites();
    });
    connect(action("FavoritesAdd"), &QAction::triggered, this, [this] {
        // Only a file-system folder can be added; inside an archive the action does nothing.
        if (!m_fileSystemView)
            return;
        addCurrentFolderToFavorites(this, m_favorites, m_context.favoritesFile, ed->text(),
                                    *m_favoritesAdd);
        refreshFavorites();
    });
    // Up to ten numbered favorite items; any that the menu does not hold are skipped.
    for (int i = 0; i < 10; ++i) {
        QAction *entry = findChild<QAction *>(QStringLiteral("menuItemFavorite%1").arg(i));
        if (entry)
            connect(entry, &QAction::triggered, this, [this, i] { openFavorite(i); });
    }
    connect(action("UpdatePelcor"), &QAction::triggered, this,
            [] { startUpdateCheck(true, QCoreApplication::arguments().mid(1)); });
    connect(action("HelpToSite"), &QAction::triggered, this,
            [] { update::openWebPage(update::UpdateSite::load().helpUrl()); });
    connect(action("SupportPelcor"), &QAction::triggered, this,
            [] { update::openWebPage(update::UpdateSite::load().supportUrl()); });
    connect(action("AboutArch"), &QAction::triggered, m_about, &QDialog::exec);
}

} // namespace bc
