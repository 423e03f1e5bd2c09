/*
 * Checks how the main window starts and what it shows. This covers the settings it writes or reads
 * under the current user's program registry key and the language it picks from a stored value or
 * the locale. It also covers its named dialogs, the message panel for notices and errors, the
 * toolbar, the folder chooser, the mode menus and the deferred fill of a start folder. Each test
 * gets a new isolated environment from init. The window is built by startWithLocale after LC_ALL
 * is set, or directly with a start request. cleanup destroys the window, sets the process-wide
 * language dispatcher back to English so no language carries into the next test, and then drops
 * the environment.
 */
#include "core/browse/grid_text.h"
#include "core/platform/registry.h"
#include "core/settings/language_dispatcher.h"
#include "core/settings/settings.h"
#include "core/settings/strings.h"
#include "gui/app/main_window.h"
#include "gui/app/skins.h"

#include "gui/app/message_panel.h"

#include "common/isolated_environment.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <QtTest>

using namespace bc;
using platform::Hive;
using platform::RegistryKey;

namespace {

// Opens only an existing key; the optional is empty if none exists. firstStart uses this to show
// that the window created the key.
std::optional<RegistryKey> programKey()
{
    return RegistryKey::open(Hive::CurrentUser, kProgramKey);
}

// create makes the key if it is missing, so a value can be stored before any window exists.
void storeDword(const QString &name, quint32 value)
{
    RegistryKey::create(Hive::CurrentUser, kProgramKey)->writeDword(name, value);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_dir;
    // Owned here, so reset destroys the window together with every dialog it parents.
    std::unique_ptr<MainWindow> m_window;

    // The locale is set in the environment before construction, so the window's language and
    // first-start defaults come from it.
    void startWithLocale(const char *locale)
    {
        qputenv("LC_ALL", locale);
        m_window = std::make_unique<MainWindow>();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        m_window.reset();
        // The dispatcher is a single shared instance; without this, a language picked in one test
        // would still be active in the next.
        LanguageDispatcher::instance().setActiveLanguage(Language::English);
        m_dir.reset();
    }

    // Each locale gives its own default skin name and its own caption for the add action.
    void firstStart_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("skinName");
        QTest::addColumn<QString>("addCaption");
        QTest::newRow("english") << QByteArray("en_US.UTF-8")
                                 << QStringLiteral("Standart Windows style")
                                 << QStringLiteral("Add");
        QTest::newRow("russian") << QByteArray("ru_RU.UTF-8")
                                 << QStringLiteral("Не использовать стили")
                                 << QStringLiteral("Добавить");
    }
    void firstStart()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, skinName);
        QFETCH(QString, addCaption);
        startWithLocale(locale.constData());
        MainWindow *w = m_window.get();

        auto key = programKey();
        QVERIFY(key);
        // The skin name is written on first start, but the language value is not.
        QCOMPARE(key->readString(settings::SkinName), std::optional<QString>(skinName));
        QVERIFY(!key->valueExists(settings::Language));
        QCOMPARE(w->action(QStringLiteral("AddArch"))->text(), addCaption);
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap"));
        // Every presence flag is missing: the tree is hidden, both options are on.
        QVERIFY(w->findChild<QTreeView *>(QStringLiteral("vt"))->isHidden());
        QVERIFY(w->dropDownListShown());
        QVERIFY(w->options().showExtractedFolder);
        QVERIFY(w->isFileSystemView());
        QCOMPARE(w->sortOrder(), ViewSortOrder::NameA);
        QVERIFY(w->backHistory().isEmpty());
        // The Tmp_view folder is created under the working folder.
        QVERIFY(QFileInfo(w->workingFolder() + QStringLiteral("/Tmp_view")).isDir());
        // The favorites file sits under the isolated home's local share folder, and its folder
        // exists.
        QCOMPARE(w->favoritesFile(),
                 m_dir->filePath(QStringLiteral(".local/share/brindlecap/favorites.xml")));
        QVERIFY(QFileInfo(w->favoritesFile()).dir().exists());
    }

    // A stored 0 or 3 falls back to the locale: ru gives Russian and en gives English. A stored 1
    // means Russian and 2 means English, whatever the locale, even "C".
    void storedLanguage_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<int>("expected");
        QTest::newRow("3 counts as missing, russian system")
            << 3u << QByteArray("ru_RU.UTF-8") << int(Language::Russian);
        QTest::newRow("3 counts as missing, english system")
            << 3u << QByteArray("en_US.UTF-8") << int(Language::English);
        QTest::newRow("0 counts as missing")
            << 0u << QByteArray("ru_RU.UTF-8") << int(Language::Russian);
        QTest::newRow("stored english wins")
            << 2u << QByteArray("ru_RU.UTF-8") << int(Language::English);
        QTest::newRow("stored russian wins") << 1u << QByteArray("C") << int(Language::Russian);
    }
    void storedLanguage()
    {
        QFETCH(quint32, stored);
        QFETCH(QByteArray, locale);
        QFETCH(int, expected);
        // Written before the window is built, so it is read at startup.
        storeDword(settings::Language, stored);
        startWithLocale(locale.constData());
        QCOMPARE(int(LanguageDispatcher::instance().activeLanguage()), expected);
        const QString add = m_window.get()->action(QStringLiteral("AddArch"))->text();
        QCOMPARE(add, expected == int(Language::Russian) ? QStringLiteral("Добавить")
                                                         : QStringLiteral("Add"));
    }

    // Checking a language item stores 1 for Russian or 2 for English and retranslates the window,
    // its other forms, the grid header and the shared strings(). The window title stays the same.
    void languageMenuRetranslatesEveryForm()
    {
        startWithLocale("en_US.UTF-8");
        MainWindow *w = m_window.get();
        QAction *russian = w->findChild<QAction *>(QStringLiteral("N_Rus"));
        QAction *english = w->findChild<QAction *>(QStringLiteral("N_Eng"));
        QVERIFY(russian && english);
        QVERIFY(english->isChecked());
        QCOMPARE(w->action(QStringLiteral("ExitArch"))->toolTip(),
                 QStringLiteral("Exit from Brindlecap"));

        russian->trigger();
        QVERIFY(russian->isChecked());
        // The value is written as soon as the item is triggered, before the queued retranslation
        // arrives.
        QCOMPARE(programKey()->readDword(settings::Language), std::optional<quint32>(1));
        // Qt delivers the language change to the forms through the event queue.
        QTRY_COMPARE(w->action(QStringLiteral("AddArch"))->text(), QStringLiteral("Добавить"));
        QCOMPARE(w->action(QStringLiteral("ExitArch"))->toolTip(),
                 QStringLiteral("Выход из Brindlecap"));
        QVERIFY(w->action(QStringLiteral("HelpToSite"))->toolTip().endsWith(u"Brindlecap"));
        QCOMPARE(strings().strlError, QStringLiteral("Ошибка"));
        QCOMPARE(w->findChild<QDialog *>(QStringLiteral("frmFavorites"))->windowTitle(),
                 QStringLiteral("Избранное"));
        QCOMPARE(w->findChild<QTreeView *>(QStringLiteral("grid"))
                     ->model()
                     ->headerData(0, Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("Имя"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap"));

        english->trigger();
        QCOMPARE(programKey()->readDword(settings::Language), std::optional<quint32>(2));
        QTRY_COMPARE(w->action(QStringLiteral("AddArch"))->text(), QStringLiteral("Add"));
        QCOMPARE(w->action(QStringLiteral("HelpToSite"))->toolTip(),
                 QStringLiteral("Get help about Brindlecap"));
        QCOMPARE(strings().strlError, QStringLiteral("Error"));
        QCOMPARE(w->findChild<QDialog *>(QStringLiteral("frmFavorites"))->windowTitle(),
                 QStringLiteral("Favorites"));
    }

    // Only the presence of each value matters, not its contents: "anything" and an empty string
    // count alike. DoNotShowExplorer shows the tree, and the other two values turn their options
    // off.
    void presenceFlagsAtStart()
    {
        auto key = RegistryKey::create(Hive::CurrentUser, kProgramKey);
        key->writeString(settings::DoNotShowExplorer, QStringLiteral("anything"));
        key->writeString(settings::DirComboBoxRarStyle, QString());
        key->writeString(settings::ShowExtractedInExplorer, QString());
        startWithLocale("C");
        MainWindow *w = m_window.get();
        QVERIFY(!w->findChild<QTreeView *>(QStringLiteral("vt"))->isHidden());
        QVERIFY(!w->dropDownListShown());
        QVERIFY(!w->options().showExtractedFolder);
    }

    // Screen readers and tests find the dialogs by the names they have always had; the
    // window owns them, so they go with it.
    void windowOwnsItsNamedDialogs()
    {
        startWithLocale("C");
        QStringList names;
        // Direct children only, so dialogs parented deeper in the window do not count.
        for (const QDialog *dialog : m_window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
            names << dialog->objectName();
        names.sort();
        QCOMPARE(names, (QStringList{"frmAbout", "frmAdd", "frmComment", "frmExtract",
                                     "frmFavorites", "frmFavoritesAdd", "frmPackInfo",
                                     "frmPassword", "frmProgress", "frmSettings", "frmTest"}));
        // QPointer becomes null when the dialog is destroyed, which shows that destroying the
        // window takes its dialogs with it.
        QPointer<QDialog> progress = m_window->findChild<QDialog *>(QStringLiteral("frmProgress"));
        m_window.reset();
        QVERIFY(progress.isNull());
    }

    // An error said in the window (why a job failed) stays until the user has seen it.
    void workerErrorStaysUntilDismissed_data()
    {
        QTest::addColumn<QString>("dismissal");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("click on the message") << "click";
        QTest::newRow("the user goes on in the grid") << "grid";
    }
    // The error panel stays up past the two-second wait. It goes on Escape in the grid, on a click
    // on the panel, or on a click inside the grid.
    void workerErrorStaysUntilDismissed()
    {
        QFETCH(QString, dismissal);
        startWithLocale("C");
        MainWindow *w = m_window.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        w->showErrorNotice(QStringLiteral("Привет"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Привет"));
        QCOMPARE(panel->width(), 252); // a short text gets the minimum width
        QTest::qWait(2000);            // longer than any notice lasts
        QVERIFY(panel->isVisible());

        auto *grid = w->findChild<QTreeView *>(QStringLiteral("grid"));
        grid->setFocus();
        if (dismissal == QLatin1String("escape"))
            QTest::keyClick(grid, Qt::Key_Escape);
        else if (dismissal == QLatin1String("click"))
            QTest::mouseClick(panel, Qt::LeftButton);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!panel->isVisible());
    }

    // A long path with no spaces has to wrap inside the window, while a text that fits stays on
    // one line and keeps the panel between its minimum and the window's width.
    void noticesGoAndWrapInsideTheWindow()
    {
        startWithLocale("C");
        MainWindow *w = m_window.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        const QRect client = w->centralWidget()->rect();
        // A path has no blanks to break at, and is far wider than the window.
        const QString longText = QStringLiteral("Cannot open ") + QString(u'/') +
                                 QStringLiteral("very_long_folder_name/").repeated(12) +
                                 QStringLiteral("archive.zip");
        QVERIFY(panel->fontMetrics().horizontalAdvance(longText) > client.width());
        w->showNotice(longText, 300);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), longText);
        QVERIFY2(client.contains(panel->geometry()), "the notice sticks out of the window");
        // Measured at 24 pixels less than the panel's width; a height above one line proves the
        // text was wrapped.
        const int needed = wrappedTextHeight(longText, panel->font(), panel->width() - 24);
        QVERIFY(needed > panel->fontMetrics().height()); // more than one line
        QVERIFY(panel->height() >= needed);
        // The 300 ms notice must disappear within three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 3000);

        // A text that fits the window keeps to one line.
        const QString fits = QStringLiteral("File is not an archive or is damaged: /tmp/a.zip");
        w->showNotice(fits, 300);
        QVERIFY(panel->width() > 252 && panel->width() < client.width());
        // The height of "x" at width 100 is the height of one line, so equal heights mean the text
        // did not wrap.
        QCOMPARE(wrappedTextHeight(fits, panel->font(), panel->width() - 24),
                 wrappedTextHeight(QStringLiteral("x"), panel->font(), 100));
    }

    void toolbarButtonsLookAlike_data()
    {
        QTest::addColumn<bool>("withTheme");
        QTest::newRow("installed icon theme") << true;
        // Then the style's stand-ins are small bitmaps: the project's own pictures serve.
        QTest::newRow("no icon theme at all") << false;
    }
    // The icon theme search paths and name are process-wide, so they are saved here and restored
    // at the end.
    void toolbarButtonsLookAlike()
    {
        QFETCH(bool, withTheme);
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        if (!withTheme) {
            QIcon::setThemeSearchPaths({m_dir->filePath(QStringLiteral("no-themes"))});
            QIcon::setThemeName(QStringLiteral("bc-no-such-theme"));
        }
        startWithLocale("C");
        MainWindow *w = m_window.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *toolbar = w->findChild<QToolBar *>(QStringLiteral("stlbr"));
        QVERIFY(toolbar);
        // Nine direct children named "btn..." are expected. Each must have the toolbar's icon
        // size, text under the icon, a non-null icon of exactly that size, a one-line caption, and
        // the same height and top as the first button.
        const QList<QToolButton *> buttons = toolbar->findChildren<QToolButton *>(
            QRegularExpression(QStringLiteral("^btn")), Qt::FindDirectChildrenOnly);
        QCOMPARE(buttons.size(), 9);
        const QSize size = toolbar->iconSize();
        for (QToolButton *b : buttons) {
            const char *name = qPrintable(b->objectName());
            QVERIFY2(b->isVisible(), name);
            QCOMPARE(b->iconSize(), size);
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            // A picture smaller than the others would leave its caption higher up.
            QVERIFY2(!b->icon().isNull(), name);
            QCOMPARE(b->icon().actualSize(size), size);
            QVERIFY2(!b->text().isEmpty() && !b->text().contains(u'\n'), name);
            QCOMPARE(b->height(), buttons.first()->height());
            QCOMPARE(b->y(), buttons.first()->y());
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
    }

    void folderChooserAsksInItsLabel()
    {
        startWithLocale("C");
        MainWindow *w = m_window.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString target = m_dir->filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(target));
        QString title;
        QString label;
        bool seen = false;
        int tries = 0;
        // The folder dialog blocks inside the button's click, so this callback is queued before
        // the click and runs inside the dialog's event loop. It polls every 20 ms for up to 250
        // tries, about 5 s, for the modal dialog. It then reads the title and label, selects the
        // target folder and presses Open, rejecting the dialog if there is no Open button.
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++tries < 250)
                    QTimer::singleShot(20, answer);
                return;
            }
            seen = true;
            title = dialog->windowTitle();
            label = dialog->labelText(QFileDialog::LookIn);
            dialog->selectFile(target);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (choose)
                QTest::mouseClick(choose, Qt::LeftButton);
            else
                dialog->reject();
        };
        QTimer::singleShot(0, answer);
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnFolderChoice")),
                          Qt::LeftButton);
        QTRY_VERIFY(seen);
        QCOMPARE(title, QStringLiteral("Select folder"));
        QCOMPARE(label, QStringLiteral("Select folder:"));
        // The chosen folder becomes current and adds one back step.
        QCOMPARE(w->currentFolderText(), target);
        QCOMPARE(w->backHistory().count(), 1);
    }

    // By default, the items for adding and opening archives are shown and the delete and
    // return-to-file-system items are hidden. showModeMenus(false) swaps both groups.
    void modeMenus()
    {
        startWithLocale("C");
        MainWindow *w = m_window.get();
        auto visible = [w](const char *name) {
            return w->findChild<QAction *>(QLatin1String(name))->isVisible();
        };
        QVERIFY(visible("mnuAddArch") && visible("pmOpenSingleArch") && visible("pmAddArch"));
        QVERIFY(!visible("mnuDeleteFileArch") && !visible("pmReturnToFS") &&
                !visible("pmSepDelete"));
        w->showModeMenus(false);
        QVERIFY(!visible("mnuAddArch") && !visible("pmOpenSingleArch") && !visible("pmAddArch"));
        QVERIFY(visible("mnuDeleteFileArch") && visible("pmReturnToFS") && visible("pmSepDelete"));
    }

    void menuCaptionsCarryShortcutText()
    {
        startWithLocale("C");
        MainWindow *w = m_window.get();
        // Captions carry a tab followed by the shortcut text, written exactly as the test expects.
        QCOMPARE(w->findChild<QAction *>(QStringLiteral("mnuAddArch"))->text(),
                 QStringLiteral("Add\tAlt-A"));
        QCOMPARE(w->findChild<QAction *>(QStringLiteral("pmExtractArch"))->text(),
                 QStringLiteral("Extract from archive\tAlt+E"));
        QCOMPARE(w->findChild<QAction *>(QStringLiteral("mnuInvertSelection"))->text(),
                 QStringLiteral("Inver selection\tGray*"));
        // A menu item runs its action.
        QSignalSpy spy(w->action(QStringLiteral("SelectAll")), &QAction::triggered);
        w->findChild<QAction *>(QStringLiteral("pmSelectAll"))->trigger();
        QCOMPARE(spy.count(), 1);
    }

    // A start folder of many files must not keep the window off the screen: the grid
    // fills once the window has been painted.
    void startFolderFillsOnceTheWindowIsPainted()
    {
        const QString folder = m_dir->filePath(QStringLiteral("start"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QFile file(folder + QStringLiteral("/a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        commandline::StartRequest start;
        // The trailing slash is kept, and the edit shows it unchanged once the folder is filled.
        start.startFolder = folder + u'/';
        m_window = std::make_unique<MainWindow>(start);
        const auto *grid = m_window->findChild<QTreeView *>(QStringLiteral("grid"));
        QVERIFY(grid);
        // Nothing is listed before the window is shown.
        QCOMPARE(grid->model()->rowCount(), 0);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        QStringList names;
        for (int row = 0; row < 3; ++row)
            names << grid->model()->index(row, 0).data().toString();
        // ".." comes first, then folders before files.
        QCOMPARE(names, (QStringList{"..", "sub", "a.txt"}));
        QCOMPARE(m_window->findChild<QLineEdit *>(QStringLiteral("ed"))->text(), start.startFolder);
    }

    // A folder the user went to before the first paint is not replaced by the start folder.
    void aFolderChosenBeforeThePaintStays()
    {
        const QString other = m_dir->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other + QStringLiteral("/only")));
        commandline::StartRequest start;
        start.startFolder = m_dir->filePath(QStringLiteral("start/"));
        QVERIFY(QDir().mkpath(start.startFolder + QStringLiteral("a/b")));
        m_window = std::make_unique<MainWindow>(start);
        auto *grid = m_window->findChild<QTreeView *>(QStringLiteral("grid"));
        // Navigating before the first paint sets the shown folder, and the deferred start fill
        // does not replace it.
        m_window->navigateTo(other);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The paint the start fill waits for, then the fill's turn in the event loop.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Only ".." and "only" are listed, so the start folder's contents never arrived.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("only"));
    }

    void modifiedColumnFitsAFullDate()
    {
        startWithLocale("C");
        const auto *grid = m_window.get()->findChild<QTreeView *>(QStringLiteral("grid"));
        QVERIFY(grid);
        const QString date = gridDateText(QDateTime(QDate(2024, 12, 28), QTime(23, 59, 58)));
        QVERIFY(!date.isEmpty());
        // Column 3 must be wider than this formatted date and at least 130 pixels.
        QVERIFY2(grid->columnWidth(3) > grid->fontMetrics().horizontalAdvance(date),
                 qPrintable(date));
        QVERIFY(grid->columnWidth(3) >= 130);
    }

    void skins()
    {
        // At least two built-in skins exist, and applying the first one reports success and
        // changes the window palette.
        const QStringList names = builtInSkinNames();
        QVERIFY(names.size() >= 2);
        QVERIFY(applySkin(names.first()));
        const QColor skinned = QApplication::palette().color(QPalette::Window);
        // The no-styles caption from the current strings reports false and restores a different
        // palette. The Russian caption also reports false.
        QVERIFY(!applySkin(strings().strDoNotUseStylesString));
        QVERIFY(QApplication::palette().color(QPalette::Window) != skinned);
        QVERIFY(!applySkin(QStringLiteral("Не использовать стили")));
    }
};

// QTEST_MAIN supplies main() with a QApplication. The moc include is needed for the Q_OBJECT class
// defined here.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
