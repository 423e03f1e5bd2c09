/*
 * Builds the fixed-size name dialog by hand and runs it modally through ask(), which sets the
 * caption mode, fills the folder label and the name edit, and returns MyResult after exec().
 * showEvent resets MyResult to false each time the dialog appears, so only addFavorite can make
 * ask() return true. addFavorite is reached from the Add button or from Enter in the name edit.
 * Cancel, Escape or closing the window leave MyResult false. After exec(), ask() clears the rename
 * flag and resets the captions, so the next use starts as an add.
 */
#include "gui/favorites/favorites_add_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace bc {

FavoritesAddDialog::FavoritesAddDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFavoritesAdd"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(295, 151);

    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->move(16, 16);
    // A folder's name is shown as it is, never read as markup.
    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setTextFormat(Qt::PlainText);
    lblPath->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPath->setGeometry(16, 35, 273, 17);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->move(16, 59);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(56, 78, 233, 23);
    // The filter lets Enter and Escape in the edit act on the whole dialog before the line edit
    // sees them.
    edName->installEventFilter(this);
    lblName->setBuddy(edName);
    btnOKAdd = new QPushButton(this);
    btnOKAdd->setObjectName(QStringLiteral("btnOKAdd"));
    btnOKAdd->setGeometry(117, 113, 75, 25);
    // Auto-default is off on both buttons, so neither becomes the default button when it gets
    // focus; the name edit's filter decides what Enter does.
    btnOKAdd->setAutoDefault(false);
    btnCancelAdd = new QPushButton(this);
    btnCancelAdd->setObjectName(QStringLiteral("btnCancelAdd"));
    btnCancelAdd->setGeometry(214, 113, 75, 25);
    btnCancelAdd->setAutoDefault(false);
    connect(btnOKAdd, &QPushButton::clicked, this, &FavoritesAddDialog::addFavorite);
    connect(btnCancelAdd, &QPushButton::clicked, this, &QDialog::reject);
    updateStrings();
}

bool FavoritesAddDialog::ask(const QString &path, const QString &name, bool rename)
{
    // The flag must be set before updateStrings so the title matches the mode; the path also goes
    // into the tooltip because the right-aligned label has a fixed width and can cut it.
    m_rename = rename;
    updateStrings();
    lblPath->setText(path);
    lblPath->setToolTip(path);
    edName->setText(name);
    // Blocks until accept or reject.
    exec();
    // Drops the rename caption, so the dialog does not keep it after this call.
    m_rename = false;
    updateStrings();
    return MyResult;
}

QString FavoritesAddDialog::typedName() const
{
    // Meant to be read after ask() returned true; the text comes back untrimmed.
    return edName->text();
}

void FavoritesAddDialog::updateStrings()
{
    // Only the window title follows m_rename; the OK button reads "Add" in both modes.
    setWindowTitle(m_rename ? tr("Change name") : tr("Add to favorites"));
    lblFolder->setText(tr("Folder:"));
    // These labels are placed with move() only, so their width has to follow each translation.
    lblFolder->adjustSize();
    lblName->setText(tr("Name:"));
    lblName->adjustSize();
    btnOKAdd->setText(tr("Add"));
    btnCancelAdd->setText(tr("Cancel"));
    btnOKAdd->setAccessibleName(btnOKAdd->text());
    btnCancelAdd->setAccessibleName(btnCancelAdd->text());
    edName->setAccessibleName(tr("Name:"));
    lblPath->setAccessibleName(tr("Folder:"));
}

void FavoritesAddDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        updateStrings();
    QDialog::changeEvent(event);
}

void FavoritesAddDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reset after the base class shows the dialog, so a result from an earlier run cannot leak
    // into this one.
    MyResult = false;
    edName->setFocus();
    // Selecting everything lets typing replace the proposed name at once.
    edName->selectAll();
}

bool FavoritesAddDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so the edit never sees it.
            addFavorite();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FavoritesAddDialog::addFavorite()
{
    MyResult = true;
    accept();
}

} // namespace bc
