#pragma once

#include "core/browse/archive_model.h"
#include "core/browse/back_history.h"
#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"
#include "core/browse/list_entries.h"
#include "core/browse/listing_types.h"
#include "core/commandline/start_request.h"
#include "core/engine/names_encoding.h"
#include "core/engine/unattended_questions.h"
#include "core/favorites/favorites_list.h"
#include "core/settings/language.h"
#include "gui/app/operation_context.h"

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;

namespace bc {

class AboutDialog;
class AddDialog;
class CommentDialog;
class DialogQuestions;
class ExtractDialog;
class FavoritesAddDialog;
class FavoritesDialog;
class FolderTreeModel;
class PackInfoDialog;
class PasswordDialog;
class ProgressDialog;
class SettingsDialog;
class TestDialog;
namespace engine {
class CommentJob;
class ListJob;
class Questions;
enum class JobOutcome;
} // namespace engine
class DragDropHandler;
struct ExtractSource;
class GridModel;
class MessagePanel;
struct MenuItemText;

// The main window: one location at a time, a folder of the file system or a folder
// inside an open archive. It owns the operation dialogs and hands them what they need
// (OperationContext); they report back through their results.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    // Started with what the command line asks for (a start folder, an archive to open, a
    // dialog to show first).
    explicit MainWindow(commandline::StartRequest start, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Rebuilds the grid for one folder; selectId/topId pick rows by id (-1: none).
    void fillView(const QString &path, bool fsMode, qint32 selectId = -1, qint32 topId = -1);
    // A notice in the middle of the window that goes after showTimeMs.
    void showNotice(const QString &s, int showTimeMs);
    // An error there that stays until the user dismisses it or does something else.
    void showErrorNotice(const QString &s);
    void setBusyIndicatorVisible(bool vsbl);
    void showModeMenus(bool fsMode);

    // Navigation.
    void addHistoryStep(const QString &folder, bool fileSystemView);
    void goBack();
    void goToHistoryItem(int index);
    void goUpOneLevel();
    void returnToFileSystem();
    QString fullNameInArchive(int row) const;
    void navigateTo(const QString &folder); // a file-system move the user starts

    // Opening archives.
    void openSelectedArchive();
    // Lists the archive with the engine the table gives; the window switches to it once
    // the listing has ended well, and goes back to the folder otherwise. An archive opened
    // this way stands on its own: any chain of outer archives ends.
    void openArchive(QString dir, QString archName, bool showComment);
    bool isListing() const;

    // Test, extract and add.
    void testCommand();
    void extractCommand();
    void addCommand();
    // Deletes the selected entries: to the trash in the file system, out of the archive
    // otherwise, after the user agreed.
    void deleteCommand();
    // Puts the name edit over the focused file's row; Enter renames, Escape leaves it.
    void renameCommand();
    // Checks the selected entries of the open archive with the scanning service, in
    // the scan window (main_window_vscan.cpp).
    void startVirusScan();
    // Reads the comment of the open ".arc" archive, or of the selected one, and shows it in
    // the comment dialog, which writes a changed one (main_window_comment.cpp).
    void commentCommand();

    // The grid.
    void sortByColumn(int column);
    void openCurrentRow();
    // An archive inside the open archive, opened in the window. Going up from its top, or
    // its failing to open, shows the outer archive again (returnToOuterArchive).
    void openEntryAsArchive(const ViewRow &row);
    void returnToOuterArchive();
    // The archive on show stands on its own from now on.
    void endOuterArchiveChain();
    // An inner archive is a copy in the view folder: a change to it would never reach the
    // outer archive, so changes are refused with a message (true when refused).
    bool refusesChangeToInnerArchive();
    void selectAllRows();
    void invertRowSelection();
    void clearRowSelection();
    void showMaskPanel();
    void applyMask(const QString &mask);
    void openFocusedFile();
    void openFocusedFileWith();
    void viewFocusedFileAsText();
    // Selected rows in the order the user selected them.
    QList<ViewRow *> selectedRows() const;
    OwningList<ViewRow> selectedEntries(SelectionFilter nCase, bool addPathToSelection) const;
    OwningList<ViewRow> copySelectedEntries() const;
    QString currentFolderText() const;

    QAction *action(const QString &name) const { return m_actions.value(name); }
    bool folderTreeVisible() const;
    void setFolderTreeVisible(bool visible);
    bool stopBeforeRun() const { return m_stopBeforeRun; }
    // Shows the one dialog a start without the main window needs; false when there is
    // none and the program ends at once.
    bool showDialogWithoutWindow();
    // The favorites the menu, the tree and the manager show.
    favorites::FavoritesList &favoritesList() { return m_favorites; }

    // Every question of every operation goes to `questions` (nullptr: the window's own
    // dialogs again).
    void setQuestions(engine::Questions *questions);
    ProgramOptions options() const;

    // What the window shows and keeps, read-only.
    bool isFileSystemView() const { return m_fileSystemView; }
    bool isConsoleArchive() const { return m_consoleArchive; }
    QString openArchivePath() const { return m_archivePath; }
    QString archivePassword() const { return m_archivePassword; }
    QString workingFolder() const { return m_context.workingFolder; }
    QString favoritesFile() const { return m_context.favoritesFile; }
    ViewSortOrder sortOrder() const { return m_sortOrder; }
    bool dropDownListShown() const { return m_dropDownListShown; }
    void setDropDownListShown(bool shown) { m_dropDownListShown = shown; }
    const BackHistory &backHistory() const { return history; }
    const ArchiveModel &archiveModel() const { return archive; }
    const FolderView &folderView() const { return view; }

    // The names encoding of the open archive (main_window_encoding.cpp): how the listing
    // decoded its legacy names, and the page the user chose for them in the grid's menu.
    // The choice holds until another archive opens; every operation that reads the
    // archive's names (list, extract, test, delete, rename) gets it.
    const engine::NamesEncoding &namesEncoding() const { return m_namesEncoding; }
    // The chosen page while `archive` is the one shown; nullopt otherwise.
    engine::NameCodePage nameCodePageFor(const QString &archive) const;

private:
    void forgetNamesEncoding();
    void onNamesEncodingFound(const engine::NamesEncoding &names);
    // Fills the "Names encoding" submenu of the grid's menu, shown only for an archive
    // with legacy names.
    void updateNamesEncodingMenu();
    // Lists the archive again with `codePage`, staying in the folder shown if it is there.
    void chooseNameCodePage(int codePage);
    engine::NamesEncoding m_namesEncoding;
    engine::NameCodePage m_nameCodePage;
    QMenu *m_namesEncodingMenu = nullptr;
    QAction *m_namesEncodingSeparator = nullptr;

public:
protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Drag and drop and the clipboard (main_window_dragdrop.cpp); the handler reads and
    // changes the window's state as the commands do.
    void setUpDragAndDrop();
    friend class DragDropHandler;
    DragDropHandler *m_dragDrop = nullptr;

    // The selected entries of the open archive as an extraction takes them, with their
    // list file; no value when that list cannot be written (the user has been told).
    std::optional<ExtractSource> openArchiveSource(OwningList<ViewRow> selection);

    // The dialogs the window owns, made before anything else (main_window_dialogs.cpp).
    void createDialogs();
    // The Delete command's two sides (main_window_modify.cpp).
    void deleteFromDisk(const QList<ViewRow *> &rows);
    void deleteFromArchive(const QList<ViewRow *> &rows);
    bool renameEditEvent(QEvent *event);
    void applyRename(const QString &oldName, const QString &newName);
    void renameOnDisk(const QString &oldName, const QString &newName);
    void renameInArchive(const QString &oldName, const QString &newName);
    void focusRowNamed(const QString &name);
    QString m_renamingName; // the row the name edit is over
    // The comment panel under the grid (main_window_comment.cpp): read when a ".arc"
    // archive opens, shown when the settings ask for it and there is a comment.
    void readCommentForPanel(const QString &archive);
    void dropCommentRead();
    void showComment(const QString &comment);
    void updateCommentPanel();
    std::unique_ptr<engine::CommentJob> m_commentRead;
    engine::UnattendedQuestions m_quietQuestions;
    bool m_showCommentAfterListing = false;

    // Takes over what the command line asks for (main_window_start.cpp).
    void applyStartRequest();
    // Fills the view with the start folder once the window has first been painted.
    void fillStartFolderWhenShown();
    // The dialog the command line asked for, on the first activation; false when the
    // user cancelled it and the window closes.
    bool runStartTask();

    commandline::StartRequest m_start;

    bool m_fileSystemView = true;
    bool m_consoleArchive = true;
    QString m_currentFolder;
    QString m_archivePath;
    QString m_startArchive;
    StartTask m_startTask = StartTask::None;
    bool m_stopBeforeRun = false;
    QString m_archivePassword;
    QString m_systemFolder;
    ViewSortOrder m_sortOrder = ViewSortOrder::NameA;
    BackHistory history; // the back history; steps back possible: history.count() - 1
    qint32 m_restoreTopId = -1;
    qint32 m_restoreSelectId = -1;
    QString m_previousRoot;
    bool m_previousFileSystemView = false;
    // The archives the one on show was opened from, outermost first; empty for an archive
    // opened from a folder, and emptied whenever a folder on disk is shown.
    struct OuterArchive
    {
        QString path;
        QString folder; // inside it, the one holding the inner archive
        QString password;
        QString innerName;
    };
    std::vector<OuterArchive> m_outerArchives;
    // The outer archive being listed again, to show at its folder once listed.
    std::optional<OuterArchive> m_returningTo;
    bool m_listingFailed = false;
    bool m_dropDownListShown = true;

    FileTypeCache m_fileTypes;
    ArchiveModel archive;
    FolderView view;

    OperationContext m_context;
    std::unique_ptr<DialogQuestions> m_dialogQuestions;
    ProgressDialog *m_progress = nullptr;
    PackInfoDialog *m_packInfo = nullptr;
    PasswordDialog *m_password = nullptr;
    SettingsDialog *m_settings = nullptr;
    ExtractDialog *m_extract = nullptr;
    TestDialog *m_test = nullptr;
    AddDialog *m_add = nullptr;
    AboutDialog *m_about = nullptr;
    FavoritesAddDialog *m_favoritesAdd = nullptr;
    FavoritesDialog *m_favoritesDialog = nullptr;
    CommentDialog *m_commentDialog = nullptr;

    // Favorites, the update check, help, support and about (main_window_favorites.cpp).
    void loadFavorites();
    void connectFavoritesAndHelp();
    void refreshFavorites();
    void openFavorite(int index);
    // openArchive's work, keeping the chain of outer archives.
    void listArchive(const QString &dir, const QString &archName, bool showComment,
                     const QString &password);
    void startListJob(const QString &archive, const QString &password);
    void onListAttemptStarted();
    void onListEntries(const ListEntryBatch &batch);
    void onListFinished(engine::JobOutcome outcome);
    // Extracts the first selected file of the open archive into the view folder and
    // hands it to the shell as the kind says.
    void extractSelectedForViewing(int kind);
    // Lists the shown folder again, keeping the first selected entry and the top one.
    void refreshFileSystemView();
    void openRowAsArchive(const ViewRow &row);
    void setUpWindow();
    void initFolderTree();
    void folderTreeClicked(const QModelIndex &index);
    void folderTreeExpanded(const QModelIndex &index);
    void toggleDropDownTree();
    void dropDownTreeActivated(const QModelIndex &index);
    void sizeDropDownTree();
    void chooseFolder();
    void fillHistoryList();
    void updateHistoryControls();
    void historyDroppedDown();
    bool gridKeyPress(QKeyEvent *event);
    void setupGrid();
    void showGridMenu(const QPoint &pos);
    void setRowsSelected(const QList<int> &rows, bool selected);
    QString textOfMiddleRow() const;
    void scrollRowToMiddle(const QString &text);
    int availableNameWidth() const;
    void prepareOnActivation();
    void buildLayout();
    void createActions();
    void createMenus();
    void retranslateUi();
    void retranslateLayout();
    void formatHints();
    void updateCaption();
    void applyLanguage(Language language);
    void languageItemTriggered(QAction *item);
    void onLanguageChanged();
    void layoutFloatingPanels();

    QAction *addAction(const QString &name);
    QAction *addMenuItem(QMenu *menu, const QString &name, QAction *target);

    QHash<QString, QAction *> m_actions;
    QHash<QString, QAction *> m_menuItems;
    QHash<QAction *, const MenuItemText *> m_menuTexts;
    QToolBar *stlbr = nullptr;
    QWidget *sPanel2 = nullptr;
    QToolButton *btnBackStep = nullptr;
    QComboBox *cbHistory = nullptr;
    QLineEdit *ed = nullptr;
    QToolButton *btnDropDown = nullptr;
    QToolButton *btnFolderChoice = nullptr;
    QSplitter *spl1 = nullptr;
    QTreeView *vt = nullptr;
    QTreeView *grid = nullptr;
    GridModel *gridModel = nullptr;
    QLabel *pnlCommentCaption = nullptr;
    QPlainTextEdit *memo = nullptr;
    QLabel *sBarText = nullptr;
    MessagePanel *pnlMsg = nullptr;
    QFrame *pnlMask = nullptr;
    QLabel *lblMask = nullptr;
    QLineEdit *edMask = nullptr;
    QLineEdit *edRename = nullptr;
    QTreeView *vsg = nullptr;
    FolderTreeModel *vtModel = nullptr;
    FolderTreeModel *vsgModel = nullptr;
    QList<int> m_selectionOrder;
    // The listing that fills the archive model; one given up for a newer one is
    // disconnected first, so nothing it still reads reaches the window.
    std::unique_ptr<engine::ListJob> m_listJob;
    QMenu *menuCommands = nullptr;
    QMenu *menuSettings = nullptr;
    QMenu *menuLanguage = nullptr;
    QMenu *menuFavorites = nullptr;
    QMenu *pmGrid = nullptr;
    QAction *menuAbout = nullptr;
    QAction *N_Rus = nullptr;
    QAction *N_Eng = nullptr;
    bool m_activatedOnce = false;
    favorites::FavoritesList m_favorites;
};

} // namespace bc
