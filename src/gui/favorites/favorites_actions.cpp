/*
 * Helpers for the favorites: fill the menu's favorite actions from the list, pick a folder, save
 * with notices to the user, and add a folder through the add dialog. addCurrentFolderToFavorites
 * chains the last two, adding and then saving, and saves even when nothing was added.
 */
#include "gui/favorites/favorites_actions.h"

#include "core/favorites/favorites_file.h"
#include "core/settings/strings.h"
#include "gui/favorites/favorites_add_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace bc {

namespace {

// The texts belong to the manager's context, where the translators find them.
QString text(const char *source)
{
    // The lookup uses the same context that QT_TRANSLATE_NOOP names at each call, so extraction
    // and translation agree.
    return QCoreApplication::translate("bc::FavoritesDialog", source);
}

} // namespace

void makeFavoritesMenu(QObject *window, const favorites::FavoritesList &list)
{
    const QStringList captions = favorites::menuCaptions(list);
    const QList<QAction *> actions = window->findChildren<QAction *>();
    // Each of kMenuEntries slots is matched by object name, ignoring case, against every action,
    // so duplicates are all updated; with three captions, slots 3 and above are hidden and keep
    // their old text.
    for (int i = 0; i < favorites::kMenuEntries; ++i) {
        const QString name = QStringLiteral("menuItemFavorite%1").arg(i);
        for (QAction *action : actions) {
            if (action->objectName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (i < captions.size())
                action->setText(captions.at(i));
            action->setVisible(i < captions.size());
        }
    }
}

QString chooseFavoriteFolder(QWidget *owner, const QString &start)
{
    // A start that is not an existing folder is dropped, and the dialog opens at its own default
    // location.
    QFileDialog dialog(owner, strings().strlSelFolder,
                       QFileInfo(start).isDir() ? start : QString());
    dialog.setObjectName(QStringLiteral("favoriteFolderChooser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn,
                        text(QT_TRANSLATE_NOOP("bc::FavoritesDialog", "Select folder:")));
    // A rejected dialog or an empty selection gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool saveFavoritesWithNotice(QWidget *parent, const QString &file,
                             const favorites::FavoritesList &list)
{
    QString setAside;
    // saveFavorites may set an unreadable file aside under another name and report that name; then
    // the save still succeeds but the user is told where the old file went.
    const bool saved = favorites::saveFavorites(file, list, &setAside);
    if (!saved) {
        QMessageBox::warning(parent, strings().strlError,
                             text(QT_TRANSLATE_NOOP("bc::FavoritesDialog",
                                                    "The favorites could not be saved to %1."))
                                 .arg(file));
    } else if (!setAside.isEmpty()) {
        QMessageBox::information(
            parent, strings().strlFavorites,
            text(QT_TRANSLATE_NOOP(
                     "bc::FavoritesDialog",
                     "The favorites file could not be read. It was kept as %1 and a new one was "
                     "written."))
                .arg(setAside));
    }
    return saved;
}

bool addFavoriteThroughDialog(QWidget *parent, favorites::FavoritesList &list,
                              const QString &folder, FavoritesAddDialog &dialog)
{
    // A folder the file cannot store is refused before the list is touched.
    if (!favorites::isStorableText(folder)) {
        QMessageBox::warning(
            parent, strings().strlFavorites,
            text(QT_TRANSLATE_NOOP("bc::FavoritesDialog",
                                   "This folder's name holds characters the favorites file "
                                   "cannot keep.")));
        return false;
    }
    // The entry is appended first with the folder as both fields; an accepted dialog replaces its
    // name with nameForAdd of the typed text, and a cancelled one removes it, leaving the list as
    // it was.
    list.append({folder, folder});
    if (dialog.ask(folder, folder, false)) {
        list.last().name = favorites::nameForAdd(dialog.typedName());
        return true;
    }
    list.removeLast();
    return false;
}

bool addCurrentFolderToFavorites(QWidget *parent, favorites::FavoritesList &list,
                                 const QString &file, const QString &addressText,
                                 FavoritesAddDialog &dialog)
{
    const bool added = addFavoriteThroughDialog(parent, list, addressText, dialog);
    // The save happens whether or not the add went through, and its result does not change what is
    // returned.
    saveFavoritesWithNotice(parent, file, list);
    return added;
}

} // namespace bc
