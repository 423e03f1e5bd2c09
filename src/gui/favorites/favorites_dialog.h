#pragma once

#include "core/favorites/favorites_list.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;

namespace bc {

class FavoritesModel;
class FavoritesAddDialog;
namespace engine {
class Questions;
}

// The favorites manager: adds, renames, moves and deletes favorites of the list it is
// given (the main window's), and writes the favorites file when it closes.
class FavoritesDialog : public QDialog
{
    Q_OBJECT
public:
    FavoritesDialog(favorites::FavoritesList &list, QString favoritesFile,
                    FavoritesAddDialog *addDialog, QWidget *parent = nullptr);
    ~FavoritesDialog() override;

    // The main window's address text and view: Add starts there and works only in the
    // file-system view.
    void setCurrentFolder(const QString &addressText, bool fileSystemView);
    // Confirmations go through this (tests answer); null: a message box.
    void setQuestions(engine::Questions *questions);
    // The folder browser (tests may replace it); by default chooseFavoriteFolder.
    std::function<QString(QWidget *owner, const QString &start)> chooseFolder;

    // FavoritesManagerExecute's part: the grid shows the list anew.
    void reload();
    void showNotice(const QString &text, int milliseconds);
    // Writes the favorites file (also when the dialog closes).
    bool actSaveToXmlExecute();

    QTableView *gridFav = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnOK = nullptr;
    QStatusBar *sBar = nullptr;
    QLabel *pnlMsg = nullptr;
    QTimer *tmrMsg = nullptr;
    QMenu *pmGrid = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actExit = nullptr;

    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateStrings();
    void actAddExecute();
    void actDeleteExecute();
    void actDeleteAllExecute();
    void actUpExecute();
    void actDownExecute();
    void gridFavDblClick(const QModelIndex &index);
    void showSelectedPath();
    bool confirm(const QString &text);
    void selectOnly(int row);
    QList<int> selectedRows() const;

    favorites::FavoritesList &m_list;
    QString m_file;
    FavoritesAddDialog *m_addDialog;
    FavoritesModel *m_model = nullptr;
    engine::Questions *m_questions = nullptr;
    QString m_addressText;
    bool m_fileSystemView = true;
};

} // namespace bc
