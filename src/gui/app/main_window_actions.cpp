// Actions, menus and their texts.
#include "gui/app/main_window.h"

#include "core/settings/language_dispatcher.h"
#include "core/settings/settings.h"
#include "core/settings/strings.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenuBar>

namespace bc {

// A menu item: its own caption and shortcut text (shown, not bound: the grid's key
// handler owns the keys), triggering an action. A null caption takes the action's.
struct MenuItemText
{
    // The object name of the menu item. A null name makes an unnamed separator, which never enters
    // m_menuItems.
    const char *name;
    // The source text to translate. A null caption takes the caption of the action named by
    // `action`, through actionCaption.
    const char *caption;
    // Appended after a tab character; null appends nothing.
    const char *shortcutText;
    // The name of the target action in kActions. A null action makes the entry a separator and
    // keeps it out of m_menuTexts.
    const char *action;
};

namespace {

// The translation context shared by mw and every QT_TRANSLATE_NOOP entry below. The two must be
// the same string, or the lookups find no translation.
const char *const kContext = "bc::MainWindow";

// Translates at call time. The tables therefore hold only source strings, and retranslateUi can
// run again after each language change.
QString mw(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// One action. Its name is the object name and the key in m_actions. Its caption is the action's
// text, and its hint feeds both the tooltip and the status tip. An empty hint falls back to the
// caption.
struct ActionText
{
    const char *name;
    const char *caption;
    const char *hint;
};

// Hints holding %s are formatted with the program name after every translation.
const ActionText kActions[] = {
    {"AddArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Add"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Add to archive")},
    {"ExtractArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Extract..."),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Extract from archive")},
    {"TestArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Test"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Test archived files")},
    {"OpenViewFile", QT_TRANSLATE_NOOP("bc::MainWindow", "View"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "View file")},
    {"DeleteFileArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Delete"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Remove files from archve")},
    {"VScan", QT_TRANSLATE_NOOP("bc::MainWindow", "Virus scan"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Scan file for viruses")},
    {"HelpToSite", QT_TRANSLATE_NOOP("bc::MainWindow", "Help"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Get help about %s")},
    {"ExitArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Exit"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Exit from %s")},
    {"Settings", QT_TRANSLATE_NOOP("bc::MainWindow", "Settings"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "Settings")},
    {"UpdatePelcor", QT_TRANSLATE_NOOP("bc::MainWindow", "Check for updates"), ""},
    {"SupportPelcor", QT_TRANSLATE_NOOP("bc::MainWindow", "Support"), ""},
    {"AboutArch", QT_TRANSLATE_NOOP("bc::MainWindow", "About"), ""},
    {"OpenSingleArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Open as archive"), ""},
    {"ReturnToFS", QT_TRANSLATE_NOOP("bc::MainWindow", "Close archive"), ""},
    {"Comment", QT_TRANSLATE_NOOP("bc::MainWindow", "Comment..."), ""},
    {"Rename", QT_TRANSLATE_NOOP("bc::MainWindow", "Rename"), ""},
    {"SelectAll", QT_TRANSLATE_NOOP("bc::MainWindow", "Select all"), ""},
    {"SelectByMask", QT_TRANSLATE_NOOP("bc::MainWindow", "Select by mask"), ""},
    {"InvertSelection", QT_TRANSLATE_NOOP("bc::MainWindow", "Invert selection"), ""},
    {"DropSelection", QT_TRANSLATE_NOOP("bc::MainWindow", "Deselect"), ""},
    {"FavoritesManager", QT_TRANSLATE_NOOP("bc::MainWindow", "Favorites manager"), ""},
    {"FavoritesAdd", QT_TRANSLATE_NOOP("bc::MainWindow", "Add current folder to favorites"), ""},
    {"ExtentionsManager", QT_TRANSLATE_NOOP("bc::MainWindow", "File extension manager"), ""},
    {"ViewFileAsText", QT_TRANSLATE_NOOP("bc::MainWindow", "View file in notepad"),
     QT_TRANSLATE_NOOP("bc::MainWindow", "View file in notepad")},
    {"OpenWith", QT_TRANSLATE_NOOP("bc::MainWindow", "Open with..."), ""},
    {"ExtractForCtrlV", QT_TRANSLATE_NOOP("bc::MainWindow", "Copy"), ""},
};

// The Commands menu of the menu bar. An entry of four nulls is an unnamed separator. The shortcut
// texts are only shown.
const MenuItemText kCommandsMenu[] = {
    {"mnuAddArch", nullptr, "Alt-A", "AddArch"},
    {"mnuExtractArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Extract"), "Alt-E", "ExtractArch"},
    {"mnuTestArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Test archived files"), "Alt-T",
     "TestArch"},
    {"mnuDeleteFileArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Remove files from archive"), "Del",
     "DeleteFileArch"},
    {"mnuComment", QT_TRANSLATE_NOOP("bc::MainWindow", "Add archive comment"), "Alt-M", "Comment"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mnuSelectAll", nullptr, "Ctrl-A", "SelectAll"},
    {"mnuSelectByMask", nullptr, "Gray+", "SelectByMask"},
    {"mnuInvertSelection", QT_TRANSLATE_NOOP("bc::MainWindow", "Inver selection"), "Gray*",
     "InvertSelection"},
    {"mnuDropSelection", nullptr, "Gray-", "DropSelection"},
    {nullptr, nullptr, nullptr, nullptr},
    {"mnuExitArch", nullptr, nullptr, "ExitArch"},
};

// The grid's context menu. Named separators such as pmSepDelete go into m_menuItems, so
// showModeMenus can hide them by name.
const MenuItemText kGridMenu[] = {
    {"pmOpenSingleArch", nullptr, nullptr, "OpenSingleArch"},
    {"pmReturnToFS", nullptr, nullptr, "ReturnToFS"},
    {nullptr, nullptr, nullptr, nullptr},
    {"pmAddArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Add to archive"), "Alt+A", "AddArch"},
    {"pmExtractArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Extract from archive"), "Alt+E",
     "ExtractArch"},
    {"pmRename", nullptr, "F2", "Rename"},
    {"pmComment", QT_TRANSLATE_NOOP("bc::MainWindow", "Add archive comment"), "Alt+M", "Comment"},
    {"pmTestArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Test archived files"), "Alt+T", "TestArch"},
    {nullptr, nullptr, nullptr, nullptr},
    {"pmFavoritesAdd", nullptr, "Ctrl+F", "FavoritesAdd"},
    {nullptr, nullptr, nullptr, nullptr},
    {"pmSelectAll", nullptr, "Ctrl+A", "SelectAll"},
    {"pmSelectByMask", nullptr, "Gray+", "SelectByMask"},
    {"pmInvertSelection", nullptr, "Gray*", "InvertSelection"},
    {"pmDropSelection", nullptr, "Gray-", "DropSelection"},
    {"pmSepCopy", nullptr, nullptr, nullptr},
    {"pmCopy", nullptr, "Ctrl+C", "ExtractForCtrlV"},
    {"pmSepView", nullptr, nullptr, nullptr},
    {"pmViewFile", QT_TRANSLATE_NOOP("bc::MainWindow", "View file"), nullptr, "OpenViewFile"},
    {"pmOpenWith", nullptr, nullptr, "OpenWith"},
    {"pmViewFileAsText", nullptr, nullptr, "ViewFileAsText"},
    {"pmSepDelete", nullptr, nullptr, nullptr},
    {"pmDeleteFileArch", QT_TRANSLATE_NOOP("bc::MainWindow", "Delete files"), "Del",
     "DeleteFileArch"},
    {nullptr, nullptr, nullptr, nullptr},
    {"pmHelpToSite", nullptr, "F1", "HelpToSite"},
};

// The fixed head of the Favorites menu. createMenus appends ten hidden items after it.
const MenuItemText kFavoritesMenu[] = {
    {"mnuFavoritesManager", nullptr, nullptr, "FavoritesManager"},
    {"mnuFavoritesAdd", nullptr, "Ctrl-F", "FavoritesAdd"},
    {nullptr, nullptr, nullptr, nullptr},
};

// Finds an action's caption by a linear search on its name. An unknown name returns an empty
// string.
const char *actionCaption(const char *actionName)
{
    for (const ActionText &t : kActions)
        if (qstrcmp(t.name, actionName) == 0)
            return t.caption;
    return "";
}

} // namespace

// Each action is a child of the window. Because the name is also the m_actions key, a repeated
// name replaces the earlier hash entry.
QAction *MainWindow::addAction(const QString &name)
{
    auto *a = new QAction(this);
    a->setObjectName(name);
    m_actions.insert(name, a);
    return a;
}

// With a null target, the method adds a separator and registers it only when it has a name.
// Otherwise the new item starts with no text, which retranslateUi sets later. It forwards its
// trigger to the target and follows the target's later enabled changes, so disabling one action
// disables every menu item that points at it.
QAction *MainWindow::addMenuItem(QMenu *menu, const QString &name, QAction *target)
{
    if (!target) {
        QAction *sep = menu->addSeparator();
        sep->setObjectName(name);
        if (!name.isEmpty())
            m_menuItems.insert(name, sep);
        return sep;
    }
    QAction *item = menu->addAction(QString());
    item->setObjectName(name);
    connect(item, &QAction::triggered, target, &QAction::trigger);
    connect(target, &QAction::enabledChanged, item, &QAction::setEnabled);
    m_menuItems.insert(name, item);
    return item;
}

void MainWindow::createActions()
{
    for (const ActionText &t : kActions)
        addAction(QLatin1String(t.name));
    // ExitArch is wired straight to closing the window.
    connect(action("ExitArch"), &QAction::triggered, this, &QWidget::close);
}

void MainWindow::createMenus()
{
    // Walks one table in order. Each item that has an action keeps its table entry in m_menuTexts,
    // which retranslateUi reads to build the item's text.
    auto fill = [this](QMenu *menu, const MenuItemText *begin, const MenuItemText *end) {
        for (const MenuItemText *m = begin; m != end; ++m) {
            QAction *item = addMenuItem(menu, m->name ? QLatin1String(m->name) : QString(),
                                        m->action ? action(QLatin1String(m->action)) : nullptr);
            if (m->action)
                m_menuTexts.insert(item, m);
        }
    };

    menuCommands = menuBar()->addMenu(QString());
    menuCommands->setObjectName(QStringLiteral("menuCommands"));
    fill(menuCommands, std::begin(kCommandsMenu), std::end(kCommandsMenu));

    menuSettings = menuBar()->addMenu(QString());
    menuSettings->setObjectName(QStringLiteral("menuSettings"));
    addMenuItem(menuSettings, QStringLiteral("mnuSettings"), action("Settings"));
    menuLanguage = menuSettings->addMenu(QString());
    menuLanguage->setObjectName(QStringLiteral("menuLanguage"));
    // The group makes the two language items exclusive: checking one unchecks the other.
    auto *group = new QActionGroup(this);
    N_Eng = menuLanguage->addAction(QStringLiteral("English"));
    N_Eng->setObjectName(QStringLiteral("N_Eng"));
    // The data holds the Language value, which languageItemTriggered reads back.
    N_Eng->setData(int(Language::English));
    N_Rus = menuLanguage->addAction(QStringLiteral("Русский"));
    N_Rus->setObjectName(QStringLiteral("N_Rus"));
    N_Rus->setData(int(Language::Russian));
    for (QAction *item : {N_Eng, N_Rus}) {
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { languageItemTriggered(item); });
    }
    // English is checked at first; onLanguageChanged later moves the check to the active language.
    N_Eng->setChecked(true);
    menuSettings->addSeparator();
    addMenuItem(menuSettings, QStringLiteral("mnuUpdatePelcor"), action("UpdatePelcor"));
    addMenuItem(menuSettings, QStringLiteral("mnuSupportPelcor"), action("SupportPelcor"));

    menuFavorites = menuBar()->addMenu(QString());
    menuFavorites->setObjectName(QStringLiteral("menuFavorites"));
    fill(menuFavorites, std::begin(kFavoritesMenu), std::end(kFavoritesMenu));
    // Ten hidden placeholders named menuItemFavorite0 to menuItemFavorite9. They get no text or
    // connection here.
    for (int i = 0; i < 10; ++i) {
        QAction *fav = menuFavorites->addAction(QString());
        fav->setObjectName(QStringLiteral("menuItemFavorite%1").arg(i));
        fav->setVisible(false);
    }

    menuAbout = menuBar()->addAction(QString());
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    // The About entry of the menu bar forwards its trigger to the AboutArch action.
    connect(menuAbout, &QAction::triggered, action("AboutArch"), &QAction::trigger);

    // The grid menu is a child of the window but is not added to the menu bar.
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    fill(pmGrid, std::begin(kGridMenu), std::end(kGridMenu));
}

void MainWindow::retranslateUi()
{
    // Each action receives its translated caption. The tooltip is the translated hint, or the
    // caption when the hint is empty, and the status tip copies the tooltip.
    for (const ActionText &t : kActions) {
        QAction *a = action(QLatin1String(t.name));
        a->setText(mw(t.caption));
        a->setToolTip(*t.hint ? mw(t.hint) : mw(t.caption));
        a->setStatusTip(a->toolTip());
    }
    // Must follow the loop above, which has just written the ExitArch and HelpToSite hints with
    // "%s" still in them.
    formatHints();
    for (auto it = m_menuTexts.cbegin(); it != m_menuTexts.cend(); ++it) {
        const MenuItemText *m = it.value();
        // For example, pmTestArch becomes the translation of "Test archived files", a tab, and
        // "Alt+T". mnuAddArch has no caption of its own, so it takes AddArch's "Add" followed by a
        // tab and "Alt-A".
        QString text = mw(m->caption ? m->caption : actionCaption(m->action));
        if (m->shortcutText)
            text += u'\t' + QLatin1String(m->shortcutText);
        it.key()->setText(text);
    }
    // These three items were added outside fill, so they are not in m_menuTexts, and their texts
    // are set here by name.
    m_menuItems.value(QStringLiteral("mnuSettings"))->setText(tr("Parameters"));
    m_menuItems.value(QStringLiteral("mnuUpdatePelcor"))->setText(tr("Check for updates"));
    m_menuItems.value(QStringLiteral("mnuSupportPelcor"))->setText(tr("Support"));
    menuCommands->setTitle(tr("Commands"));
    menuSettings->setTitle(tr("Settings"));
    menuLanguage->setTitle(tr("Language"));
    menuFavorites->setTitle(tr("Favorites"));
    menuAbout->setText(tr("About"));
    retranslateLayout();
}

// Reads each hint fresh from the table and replaces "%s" with the program name. "Exit from %s"
// therefore becomes "Exit from " followed by the program name. Because the table is reread,
// calling this again never reformats text that is already formatted.
void MainWindow::formatHints()
{
    for (const char *name : {"ExitArch", "HelpToSite"}) {
        for (const ActionText &t : kActions) {
            if (qstrcmp(t.name, name) != 0)
                continue;
            QAction *a = action(QLatin1String(name));
            a->setToolTip(mw(t.hint).replace(QLatin1String("%s"), kProgramName));
            a->setStatusTip(a->toolTip());
        }
    }
}

// Switches the items by mode. Adding and opening as an archive appear only for the file system.
// Deleting from the Commands menu, closing the archive and the delete separator appear only inside
// an archive. Names not registered are skipped.
void MainWindow::showModeMenus(bool fsMode)
{
    auto show = [this](const char *name, bool visible) {
        if (QAction *a = m_menuItems.value(QLatin1String(name)))
            a->setVisible(visible);
    };
    show("mnuDeleteFileArch", !fsMode);
    show("mnuAddArch", fsMode);
    show("pmOpenSingleArch", fsMode);
    show("pmAddArch", fsMode);
    show("pmReturnToFS", !fsMode);
    show("pmSepDelete", !fsMode);
}

void MainWindow::languageItemTriggered(QAction *item)
{
    // The tag is the Language value that createMenus stored in the item's data. It is made active
    // first and then stored as a number.
    const auto tag = quint32(item->data().toInt());
    LanguageDispatcher::instance().setActiveLanguage(Language(tag));
    storeLanguage(tag);
}

void MainWindow::onLanguageChanged()
{
    // Checking the matching item through the action group unchecks the other one. After that, the
    // caption and the "%s" hints are redone.
    const Language active = LanguageDispatcher::instance().activeLanguage();
    (active == Language::Russian ? N_Rus : N_Eng)->setChecked(true);
    updateCaption();
    formatHints();
}

} // namespace bc
