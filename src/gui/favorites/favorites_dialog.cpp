/*
 * Manages the favorites list it is handed by reference. The grid reads that list through
 * FavoritesModel, and each action edits m_list directly and then calls m_model->refresh() so the
 * view matches again. Add takes a folder from chooseFolder and then a name from the shared add
 * dialog. A double-click on the name column renames through that same dialog, and one on the
 * folder column chooses the folder again. Delete, Clean, Up and Down work on the grid's selection
 * and current row, with yes/no confirmations through m_questions or a message box. Every close
 * goes through done(), which writes the favorites file before the dialog ends.
 */
#include "gui/favorites/favorites_dialog.h"

#include "core/settings/strings.h"
#include "gui/dialogs/dialog_questions.h"
#include "gui/favorites/favorites_actions.h"
#include "gui/favorites/favorites_add_dialog.h"
#include "gui/favorites/favorites_model.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace bc {

namespace {

// Base time a short notice stays up; the refused-folder notice uses three times this.
constexpr int kNoticeMs = 1000;

// All six side buttons share this fixed 75x25 size and have auto-default off, so none becomes the
// default button when focused.
QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(75, 25);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FavoritesDialog::FavoritesDialog(favorites::FavoritesList &list, QString favoritesFile,
                                 FavoritesAddDialog *addDialog, QWidget *parent)
    : QDialog(parent), m_list(list), m_file(std::move(favoritesFile)), m_addDialog(addDialog)
{
    setObjectName(QStringLiteral("frmFavorites"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The default browser; tests may assign the public chooseFolder before any Add or
    // double-click.
    chooseFolder = chooseFavoriteFolder;

    // The model keeps a reference to m_list, so every change to the list below is followed by
    // refresh().
    m_model = new FavoritesModel(m_list, this);
    gridFav = new QTableView(this);
    gridFav->setObjectName(QStringLiteral("gridFav"));
    gridFav->setModel(m_model);
    gridFav->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFav->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No in-place editing: names and folders change only through the add dialog and the folder
    // browser on double-click.
    gridFav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFav->verticalHeader()->hide();
    gridFav->horizontalHeader()->setStretchLastSection(true);
    gridFav->setColumnWidth(0, 150);
    gridFav->setColumnWidth(1, 304);
    // The custom policy makes the grid emit the request connected below, which pops up pmGrid at
    // the click point.
    gridFav->setContextMenuPolicy(Qt::CustomContextMenu);
    gridFav->setMinimumSize(458, 263);

    btnAdd = button(this, "btnAdd");
    btnDelete = button(this, "btnDelete");
    btnClear = button(this, "btnClear");
    btnUp = button(this, "btnUp");
    btnDown = button(this, "btnDown");
    btnOK = button(this, "btnOK");

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addSpacing(21);
    buttons->addWidget(btnDelete);
    buttons->addSpacing(17);
    buttons->addWidget(btnClear);
    buttons->addSpacing(39);
    buttons->addWidget(btnUp);
    buttons->addSpacing(6);
    buttons->addWidget(btnDown);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto *top = new QHBoxLayout;
    top->addWidget(gridFav, 1);
    top->addLayout(buttons);
    sBar = new QStatusBar(this);
    sBar->setObjectName(QStringLiteral("sBar"));
    sBar->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top, 1);
    layout->addWidget(sBar);
    resize(556, 296);

    // pnlMsg floats over the dialog outside the layout; showNotice centres it and tmrMsg hides it
    // again.
    pnlMsg = new QLabel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setTextFormat(Qt::PlainText);
    pnlMsg->setAlignment(Qt::AlignCenter);
    pnlMsg->setWordWrap(true);
    pnlMsg->setAutoFillBackground(true);
    pnlMsg->setFrameShape(QFrame::Box);
    pnlMsg->setBackgroundRole(QPalette::ToolTipBase);
    pnlMsg->setForegroundRole(QPalette::ToolTipText);
    pnlMsg->resize(252, 39);
    pnlMsg->hide();
    tmrMsg = new QTimer(this);
    tmrMsg->setObjectName(QStringLiteral("tmrMsg"));
    tmrMsg->setSingleShot(true);
    // showNotice starts the timer with its own interval, which replaces this value.
    tmrMsg->setInterval(1500);
    connect(tmrMsg, &QTimer::timeout, pnlMsg, &QWidget::hide);

    actAdd = new QAction(this);
    actAdd->setObjectName(QStringLiteral("actAdd"));
    actDelete = new QAction(this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actUp = new QAction(this);
    actUp->setObjectName(QStringLiteral("actUp"));
    actDown = new QAction(this);
    actDown->setObjectName(QStringLiteral("actDown"));
    actExit = new QAction(this);
    actExit->setObjectName(QStringLiteral("actExit"));
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    pmGrid->addAction(actAdd);
    pmGrid->addAction(actDelete);
    pmGrid->addSeparator();
    pmGrid->addAction(actUp);
    pmGrid->addAction(actDown);
    pmGrid->addSeparator();
    pmGrid->addAction(actExit);

    connect(actAdd, &QAction::triggered, this, &FavoritesDialog::actAddExecute);
    connect(actDelete, &QAction::triggered, this, &FavoritesDialog::actDeleteExecute);
    connect(actUp, &QAction::triggered, this, &FavoritesDialog::actUpExecute);
    connect(actDown, &QAction::triggered, this, &FavoritesDialog::actDownExecute);
    // Exit and OK accept, so both reach done() and with it the save.
    connect(actExit, &QAction::triggered, this, &QDialog::accept);
    connect(btnAdd, &QPushButton::clicked, this, &FavoritesDialog::actAddExecute);
    connect(btnDelete, &QPushButton::clicked, this, &FavoritesDialog::actDeleteExecute);
    connect(btnClear, &QPushButton::clicked, this, &FavoritesDialog::actDeleteAllExecute);
    connect(btnUp, &QPushButton::clicked, this, &FavoritesDialog::actUpExecute);
    connect(btnDown, &QPushButton::clicked, this, &FavoritesDialog::actDownExecute);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(gridFav, &QTableView::doubleClicked, this, &FavoritesDialog::gridFavDblClick);
    connect(gridFav, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmGrid->popup(gridFav->viewport()->mapToGlobal(at)); });
    // Both signals lead to showSelectedPath, because the current row and the selection can change
    // separately.
    connect(gridFav->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FavoritesDialog::showSelectedPath);
    connect(gridFav->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FavoritesDialog::showSelectedPath);
    updateStrings();
}

FavoritesDialog::~FavoritesDialog() = default;

void FavoritesDialog::setCurrentFolder(const QString &addressText, bool fileSystemView)
{
    m_addressText = addressText;
    m_fileSystemView = fileSystemView;
}

void FavoritesDialog::setQuestions(engine::Questions *questions)
{
    m_questions = questions;
}

void FavoritesDialog::reload()
{
    m_model->refresh();
}

void FavoritesDialog::updateStrings()
{
    setWindowTitle(tr("Favorites"));
    btnAdd->setText(tr("Add"));
    btnDelete->setText(tr("Delete"));
    btnClear->setText(tr("Clean"));
    btnUp->setText(tr("Up"));
    btnDown->setText(tr("Down"));
    btnOK->setText(tr("Ok"));
    for (QPushButton *b : {btnAdd, btnDelete, btnClear, btnUp, btnDown, btnOK})
        b->setAccessibleName(b->text());
    actAdd->setText(tr("Add"));
    actDelete->setText(tr("Delete"));
    actUp->setText(tr("Up"));
    actDown->setText(tr("Down"));
    actExit->setText(tr("Exit"));
    gridFav->setAccessibleName(tr("Favorites"));
    // Header texts are translated in headerData; retranslate only makes the view ask for them
    // again.
    m_model->retranslate();
}

void FavoritesDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        updateStrings();
    QDialog::changeEvent(event);
}

void FavoritesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    sBar->clearMessage();
    gridFav->setFocus();
}

// OK, Exit, Escape and the window's close button all end through done(), so the file is written on
// every close. The dialog closes whether or not the write succeeded; saveFavoritesWithNotice has
// already told the user about a failure.
void FavoritesDialog::done(int result)
{
    // Hidden and stopped so a notice is not left showing when the dialog opens again.
    pnlMsg->hide();
    tmrMsg->stop();
    actSaveToXmlExecute();
    QDialog::done(result);
}

bool FavoritesDialog::actSaveToXmlExecute()
{
    return saveFavoritesWithNotice(this, m_file, m_list);
}

void FavoritesDialog::showNotice(const QString &text, int milliseconds)
{
    pnlMsg->setText(text);
    // Centres the panel: a 556x296 dialog and the 252x39 panel give (152, 128).
    pnlMsg->move((width() - pnlMsg->width()) / 2, (height() - pnlMsg->height()) / 2);
    pnlMsg->raise();
    pnlMsg->show();
    tmrMsg->start(milliseconds);
}

bool FavoritesDialog::confirm(const QString &text)
{
    // A message-box Questions is built on every call but used only when no Questions was set.
    DialogQuestions boxes(this, nullptr);
    engine::Questions &questions = m_questions ? *m_questions : boxes;
    return questions.askYesNo(tr("Delete", "caption of the delete confirmations"), text);
}

QList<int> FavoritesDialog::selectedRows() const
{
    QList<int> rows;
    // With row selection, selectedRows gives one index per fully selected row, that is, one per
    // selected favorite.
    for (const QModelIndex &index : gridFav->selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

void FavoritesDialog::selectOnly(int row)
{
    // ClearAndSelect with Rows drops any multi-selection and makes the whole row both current and
    // selected, so the next Up or Down acts on the same item.
    const QModelIndex index = m_model->index(row, 0);
    gridFav->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    gridFav->setFocus();
}

void FavoritesDialog::showSelectedPath()
{
    // The path shows only when the current row is also selected; otherwise the last message stays.
    // The size check keeps an index from past the end of the list from being read.
    const QModelIndex current = gridFav->currentIndex();
    if (current.isValid() && current.row() < m_list.size() &&
        gridFav->selectionModel()->isRowSelected(current.row(), {}))
        sBar->showMessage(m_list.at(current.row()).path);
}

void FavoritesDialog::actAddExecute()
{
    // Outside the file-system view, Add does nothing, not even a notice.
    if (!m_fileSystemView)
        return;
    // The browser is owned by the Add button and starts at the main window's address text.
    const QString folder = chooseFolder(btnAdd, m_addressText.trimmed());
    if (folder.isEmpty())
        return;
    const bool added = addFavoriteThroughDialog(this, m_list, folder, *m_addDialog);
    // Refreshed even when nothing was kept, since addFavoriteThroughDialog appends the folder
    // first and removes it again on cancel.
    m_model->refresh();
    if (added)
        selectOnly(int(m_list.size()) - 1);
    gridFav->setFocus();
}

void FavoritesDialog::actDeleteExecute()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        showNotice(tr("Select item"), kNoticeMs);
        return;
    }
    const QModelIndex current = gridFav->currentIndex();
    // The current row names the subject when it is valid, else the first selected row; with three
    // rows selected the text reads "selected items(3)".
    const int subjectRow = current.isValid() ? current.row() : rows.first();
    const QString subject =
        rows.size() == 1 ? m_list.at(subjectRow).name : tr("selected items(%1)").arg(rows.size());
    if (!confirm(tr("Delete %1 from favorites?").arg(subject)))
        return;
    // Cleared first, because the path shown may belong to a row about to go.
    sBar->clearMessage();
    favorites::removeRows(m_list, rows);
    m_model->refresh();
}

void FavoritesDialog::actDeleteAllExecute()
{
    if (!confirm(tr("Delete all records?")))
        return;
    // Clean needs no selection; the emptied list reaches the file only when the dialog closes.
    m_list.clear();
    m_model->refresh();
    sBar->clearMessage();
}

void FavoritesDialog::actUpExecute()
{
    const QModelIndex current = gridFav->currentIndex();
    const QList<int> rows = selectedRows();
    if (!current.isValid() || rows.isEmpty()) {
        showNotice(tr("Select item"), kNoticeMs);
        return;
    }
    // The top-row check comes before the multi-selection check, so a current row at the top never
    // shows a notice, even with several rows selected.
    if (current.row() == 0)
        return;
    if (rows.size() > 1) {
        showNotice(tr("Select only one item"), kNoticeMs);
        return;
    }
    const int row = current.row();
    // The selection follows the item only when moveUp reports a move: moving row 3 selects row 2.
    if (favorites::moveUp(m_list, row)) {
        m_model->refresh();
        selectOnly(row - 1);
    }
}

void FavoritesDialog::actDownExecute()
{
    const QModelIndex current = gridFav->currentIndex();
    const QList<int> rows = selectedRows();
    if (!current.isValid() || rows.isEmpty()) {
        showNotice(tr("Select item"), kNoticeMs);
        return;
    }
    // The last row cannot move down: with five favorites and current row 4, 4 + 1 >= 5 ends here.
    if (current.row() + 1 >= m_list.size())
        return;
    if (rows.size() > 1) {
        showNotice(tr("Select only one item"), kNoticeMs);
        return;
    }
    const int row = current.row();
    if (favorites::moveDown(m_list, row)) {
        m_model->refresh();
        selectOnly(row + 1);
    }
}

void FavoritesDialog::gridFavDblClick(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_list.size())
        return;
    const int row = index.row();
    // Column 0 renames the favorite; any other column chooses a new folder for it.
    if (index.column() == 0) {
        const favorites::Favorite f = m_list.at(row);
        if (m_addDialog->ask(f.path, f.name, true))
            m_list[row].name = favorites::nameForRename(m_addDialog->typedName());
    } else {
        const QString folder = chooseFolder(this, m_list.at(row).path);
        if (folder.isEmpty())
            return;
        // A folder the file cannot store is refused with a 3000 ms notice, and the old path is
        // kept.
        if (!favorites::isStorableText(folder)) {
            showNotice(tr("This folder's name holds characters the favorites file cannot keep."),
                       kNoticeMs * 3);
            return;
        }
        m_list[row].path = folder;
    }
    // The same row stays selected after the view is reset.
    m_model->refresh();
    selectOnly(row);
}

} // namespace bc
