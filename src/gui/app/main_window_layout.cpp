// The main window's controls, top to bottom.
#include "gui/app/main_window.h"

#include "gui/app/message_panel.h"

#include "core/browse/grid_text.h"
#include "gui/browse/folder_tree_model.h"
#include "gui/browse/grid_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace bc {

namespace {

// One toolbar button: its object name, the name of the action it serves (looked up through
// action()), an icon name to try in the desktop theme, and the base name of the project's own
// picture.
struct ToolButtonInfo
{
    // The object name is also how isOwnTextButton and retranslateLayout find the button again.
    const char *name;
    const char *action;
    const char *themeIcon;
    const char *ownIcon; // the project's picture under :/icons/
};

// Buttons appear on the toolbar in this order. Two entries share the "TestArch" action; the
// second, "btnTestArch1", is one of the buttons with a caption of its own.
const ToolButtonInfo kToolButtons[] = {
    {"btnAddArch", "AddArch", "archive-insert", "add"},
    {"btnExtractArch", "ExtractArch", "archive-extract", "extract"},
    {"btnTestArch", "TestArch", "dialog-ok-apply", "test"},
    {"btnViewFile", "OpenViewFile", "document-preview", "view"},
    {"btnDeleteFileArch", "DeleteFileArch", "edit-delete", "delete"},
    {"btnVScan", "VScan", "security-high", "vscan"},
    {"btnTestArch1", "TestArch", "dialog-information", "info"},
    {"btnHelpToSite", "HelpToSite", "help-contents", "help"},
    {"btnExitArch", "ExitArch", "application-exit", "exit"},
};

// The theme's picture when it has one as large as the toolbar's, else the project's own:
// a style's stand-in is often smaller and would sit apart from the others.
QIcon toolbarIcon(const ToolButtonInfo &button, const QSize &size)
{
    // actualSize never returns more than it is asked for. With a 45x45 toolbar and a theme whose
    // largest picture is 32x32, it returns 32x32, the sizes differ, and the project's picture is
    // used instead.
    const QIcon themed = QIcon::fromTheme(QLatin1String(button.themeIcon));
    if (!themed.isNull() && themed.actualSize(size) == size)
        return themed;
    QIcon own;
    const QString base = QStringLiteral(":/icons/") + QLatin1String(button.ownIcon);
    // Both resolutions are registered so that QIcon can take the @2x file on high-density screens.
    // Either one is scaled to the toolbar's 45 pixels.
    own.addFile(base + QStringLiteral(".png"), QSize(48, 48));
    own.addFile(base + QStringLiteral("@2x.png"), QSize(96, 96));
    return own;
}

// These two carry a caption or hint of their own rather than their action's.
bool isOwnTextButton(const char *name)
{
    // The names must match the "name" fields in kToolButtons and the findChild lookups in
    // retranslateLayout.
    return qstrcmp(name, "btnVScan") == 0 || qstrcmp(name, "btnTestArch1") == 0;
}

// Builds a flat, auto-raised button for the path row, using one of the style's standard pictures.
QToolButton *pathButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

} // namespace

void MainWindow::buildLayout()
{
    stlbr = addToolBar(QStringLiteral("stlbr"));
    stlbr->setObjectName(QStringLiteral("stlbr"));
    stlbr->setMovable(false);
    // This size is passed to toolbarIcon, so it also decides whether the theme's picture or the
    // project's own is used.
    stlbr->setIconSize(QSize(45, 45));
    stlbr->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButtonInfo &button : kToolButtons) {
        auto *b = new QToolButton(stlbr);
        b->setObjectName(QLatin1String(button.name));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setIconSize(stlbr->iconSize());
        QAction *a = action(QLatin1String(button.action));
        const QIcon icon = toolbarIcon(button, stlbr->iconSize());
        // A default action would replace the button's caption and tooltip with the action's. These
        // two buttons therefore forward their clicks to the action and follow its enabled changes
        // by hand, and retranslateLayout sets their text.
        if (isOwnTextButton(button.name)) {
            b->setIcon(icon);
            connect(b, &QToolButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
        } else {
            // A button with a default action takes its icon from that action, so the icon is set
            // on the action rather than on the button.
            a->setIcon(icon);
            b->setDefaultAction(a);
        }
        stlbr->addWidget(b);
    }

    // With no margins and no spacing, the path row, the splitter and the comment panel sit
    // directly against each other.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    sPanel2 = new QWidget(central);
    sPanel2->setObjectName(QStringLiteral("sPanel2"));
    sPanel2->setFixedHeight(36);
    auto *pathRow = new QHBoxLayout(sPanel2);
    pathRow->setContentsMargins(4, 4, 6, 4);
    pathRow->setSpacing(2);
    btnBackStep = pathButton(sPanel2, "btnBackStep", QStyle::SP_ArrowBack);
    btnBackStep->setEnabled(false);
    cbHistory = new QComboBox(sPanel2);
    cbHistory->setObjectName(QStringLiteral("cbHistory"));
    // This width matches kHistoryClosedWidth. historyDroppedDown widens only the open list, not
    // the closed box.
    cbHistory->setFixedWidth(26);
    cbHistory->setEnabled(false);
    ed = new QLineEdit(sPanel2);
    ed->setObjectName(QStringLiteral("ed"));
    // The path field can't be typed into; its text changes only through navigation and listing.
    ed->setReadOnly(true);
    btnDropDown = pathButton(sPanel2, "btnDropDown", QStyle::SP_ArrowDown);
    btnFolderChoice = pathButton(sPanel2, "btnFolderChoice", QStyle::SP_DirOpenIcon);
    for (QWidget *w : {static_cast<QWidget *>(btnBackStep), static_cast<QWidget *>(cbHistory),
                       static_cast<QWidget *>(ed), static_cast<QWidget *>(btnDropDown),
                       static_cast<QWidget *>(btnFolderChoice)})
        pathRow->addWidget(w);
    column->addWidget(sPanel2);

    spl1 = new QSplitter(Qt::Horizontal, central);
    spl1->setObjectName(QStringLiteral("spl1"));
    vt = new QTreeView(spl1);
    vt->setObjectName(QStringLiteral("vt"));
    vt->setHeaderHidden(true);
    // The window owns the model. The same model type also serves the drop-down tree vsg.
    vtModel = new FolderTreeModel(this);
    vt->setModel(vtModel);
    grid = new QTreeView(spl1);
    grid->setObjectName(QStringLiteral("grid"));
    // These settings make the tree view behave as a flat list of whole rows, with several rows
    // selectable at once.
    grid->setRootIsDecorated(false);
    grid->setItemsExpandable(false);
    grid->setUniformRowHeights(true);
    grid->setAllColumnsShowFocus(true);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    gridModel = new GridModel(view, m_fileTypes, this);
    grid->setModel(gridModel);
    // A tree view's header takes clicks only when told to; sorting stays ours.
    grid->header()->setSectionsClickable(true);
    grid->header()->setSortIndicatorShown(true);
    // The sort indicator starts on column 0, in ascending order.
    grid->header()->setSortIndicator(0, Qt::AscendingOrder);
    grid->header()->setStretchLastSection(false);
    // Column 0 takes whatever width the fixed columns 1 to 3 leave over.
    grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setColumnWidth(1, 90);
    grid->setColumnWidth(2, 120);
    // At least the usual 130 pixels, but wide enough for a full date in this locale and font.
    const QString widestDate = gridDateText(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)));
    // The sample date has two-digit fields throughout, so its text is among the widest. If it
    // measures 110 pixels, 110 + 16 = 126 is below 130, and the column stays at 130.
    constexpr int kDateMargin = 16;
    grid->setColumnWidth(
        3, std::max(130, grid->fontMetrics().horizontalAdvance(widestDate) + kDateMargin));
    spl1->addWidget(vt);
    spl1->addWidget(grid);
    // Extra width goes to the grid, not the folder tree. The initial split gives the tree 200
    // pixels and the grid 627.
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({200, 627});
    // A stretch of 1 lets the splitter take all the height the other rows don't use.
    column->addWidget(spl1, 1);

    pnlCommentCaption = new QLabel(central);
    pnlCommentCaption->setObjectName(QStringLiteral("pnlCommentCaption"));
    // The comment caption and the memo start hidden. The memo is capped at 90 pixels so it can't
    // crowd out the grid.
    pnlCommentCaption->hide();
    memo = new QPlainTextEdit(central);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setMaximumHeight(90);
    memo->hide();
    column->addWidget(pnlCommentCaption);
    column->addWidget(memo);
    setCentralWidget(central);

    sBarText = new QLabel(this);
    sBarText->setObjectName(QStringLiteral("sBarText"));
    statusBar()->setObjectName(QStringLiteral("sBar"));
    // A stretch of 1 lets the label fill the status bar's width.
    statusBar()->addWidget(sBarText, 1);

    // Floating panels over the client area.
    pnlMsg = new MessagePanel(central);
    // The message panel is a child of central but is not added to the column layout. It therefore
    // floats above the other controls, and layoutFloatingPanels places it.
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));

    // Like pnlMsg, the mask panel floats outside the layout. Auto-fill keeps the grid from showing
    // through it.
    pnlMask = new QFrame(central);
    pnlMask->setObjectName(QStringLiteral("pnlMask"));
    pnlMask->setFrameShape(QFrame::Panel);
    pnlMask->setAutoFillBackground(true);
    auto *maskRow = new QHBoxLayout(pnlMask);
    lblMask = new QLabel(pnlMask);
    edMask = new QLineEdit(QStringLiteral("*.*"), pnlMask);
    edMask->setObjectName(QStringLiteral("edMask"));
    maskRow->addWidget(lblMask);
    maskRow->addWidget(edMask);
    pnlMask->hide();

    // Because the rename editor is a child of the grid's viewport, renameCommand can place it with
    // visualRect, which is given in viewport coordinates.
    edRename = new QLineEdit(grid->viewport());
    edRename->setObjectName(QStringLiteral("edRename"));
    edRename->hide();

    // The drop-down folder tree floats over central. toggleDropDownTree positions it, sizes it and
    // shows it.
    vsg = new QTreeView(central);
    vsg->setObjectName(QStringLiteral("vsg"));
    vsg->setHeaderHidden(true);
    vsgModel = new FolderTreeModel(this);
    vsg->setModel(vsgModel);
    vsg->hide();
}

void MainWindow::retranslateLayout()
{
    // These two buttons have no default action, so their text and tooltip are set here, not taken
    // from an action.
    auto *vscan = stlbr->findChild<QToolButton *>(QStringLiteral("btnVScan"));
    vscan->setText(action("VScan")->text());
    vscan->setToolTip(tr("Scan archive files for viruses"));
    auto *info = stlbr->findChild<QToolButton *>(QStringLiteral("btnTestArch1"));
    info->setText(tr("Information"));
    info->setToolTip(tr("Show information"));
    btnBackStep->setToolTip(tr("Back"));
    cbHistory->setToolTip(tr("Folder history"));
    btnFolderChoice->setToolTip(tr("Select folder"));
    lblMask->setText(tr("Mask:"));
    pnlCommentCaption->setText(tr("Comment"));
    // The grid model's own texts are refreshed in the same pass.
    gridModel->retranslate();

    // Accessible names for screen readers and for tests that look controls up.
    btnBackStep->setAccessibleName(btnBackStep->toolTip());
    cbHistory->setAccessibleName(cbHistory->toolTip());
    btnFolderChoice->setAccessibleName(btnFolderChoice->toolTip());
    btnDropDown->setAccessibleName(tr("Folder tree"));
    ed->setAccessibleName(tr("Current folder"));
    grid->setAccessibleName(tr("Files"));
    vt->setAccessibleName(tr("Folders"));
    edMask->setAccessibleName(tr("Mask:"));
}

void MainWindow::layoutFloatingPanels()
{
    // pnlMsg is still null until buildLayout has run, so a call made before that does nothing.
    if (!pnlMsg)
        return;
    QWidget *client = centralWidget();
    pnlMsg->place();
    pnlMask->adjustSize();
    // The mask panel is centred horizontally with its top one third of the way down. On an 800x600
    // client with a 300-pixel panel, it goes to (250, 200).
    pnlMask->move((client->width() - pnlMask->width()) / 2, client->height() / 3);
}

} // namespace bc
