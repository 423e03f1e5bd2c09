// The main window's favorites, the update check, help, support and the About box.
#include "core/favorites/favorites_file.h"
#include "core/platform/logging.h"
#include "core/settings/strings.h"
#include "core/update/update_site.h"
#include "core/update/web_pages.h"
#include "gui/about/update_prompts.h"
#include "gui/app/app_forms.h"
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
    // Favorites live with the user's data, not in a temporary folder that is emptied.
    fXmlFavoritesWithPath = favorites::favoritesFilePath();
    const favorites::LoadedFavorites loaded =
        favorites::loadFavoritesAtStart(fXmlFavoritesWithPath);
    // A file that does not parse must not stop the start; it is set aside at the next save.
    if (loaded.unreadable)
        qCWarning(lcBrindlecap).noquote() << "Favorites not read:" << loaded.error;
    m_favorites = loaded.list;
    makeFavoritesMenu(this, m_favorites);
}

void MainWindow::refreshFavorites()
{
    makeFavoritesMenu(this, m_favorites);
    InitFolderTree();
}

void MainWindow::openFavorite(int index)
{
    const favorites::FavoriteTarget target = favorites::favoriteTarget(m_favorites, index);
    if (!target.inList)
        return;
    if (!target.folderExists) {
        SayInCenter(strings().strlNoFolder, 1000);
        return;
    }
    navigateTo(target.folder);
}

void MainWindow::connectFavoritesAndHelp()
{
    connect(action("FavoritesManager"), &QAction::triggered, this, [this] {
        auto *dialog = qobject_cast<FavoritesDialog *>(forms().frmFavorites);
        if (!dialog)
            return;
        dialog->setCurrentFolder(ed->text(), fMode);
        dialog->reload();
        dialog->exec();
        refreshFavorites();
    });
    connect(action("FavoritesAdd"), &QAction::triggered, this, [this] {
        auto *dialog = qobject_cast<FavoritesAddDialog *>(forms().frmFavoritesAdd);
        if (!fMode || !dialog)
            return;
        addCurrentFolderToFavorites(this, m_favorites, fXmlFavoritesWithPath, ed->text(), *dialog);
        refreshFavorites();
    });
    for (int i = 0; i < 10; ++i) {
        QAction *entry = findChild<QAction *>(QStringLiteral("menuItemFavorite%1").arg(i));
        if (entry)
            connect(entry, &QAction::triggered, this, [this, i] { openFavorite(i); });
    }
    connect(action("UpdatePelcor"), &QAction::triggered, this,
            [] { StartUpdateCheck(true, QCoreApplication::arguments().mid(1)); });
    connect(action("HelpToSite"), &QAction::triggered, this,
            [] { update::openWebPage(update::UpdateSite::load().helpUrl()); });
    connect(action("SupportPelcor"), &QAction::triggered, this,
            [] { update::openWebPage(update::UpdateSite::load().supportUrl()); });
    connect(action("AboutArch"), &QAction::triggered, this, [] {
        if (forms().frmAbout)
            forms().frmAbout->exec();
    });
}

} // namespace bc
