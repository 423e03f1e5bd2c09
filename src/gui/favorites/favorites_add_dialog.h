#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

// Asks for a favorite's name, for a new favorite or as the rename dialog. Enter in the
// name confirms, Escape cancels; neither reaches the edit.
class FavoritesAddDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FavoritesAddDialog(QWidget *parent = nullptr);

    // Shows the dialog modally with the folder and the name to start from; the rename
    // caption while renaming. True (MyResult) when the user confirmed; the name typed is
    // then in edName.
    bool ask(const QString &path, const QString &name, bool rename);
    QString typedName() const;

    bool MyResult = false;
    QLabel *lblFolder = nullptr;
    QLabel *lblPath = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edName = nullptr;
    QPushButton *btnOKAdd = nullptr;
    QPushButton *btnCancelAdd = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateStrings();
    void addFavorite();

    bool m_rename = false;
};

} // namespace bc
