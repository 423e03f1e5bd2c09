// The favorites as the main window shows them: the Favorites menu and its entries, going
// to a favorite, and the manager command.
#include "common/isolated_environment.h"
#include "common/recording_shell_launcher.h"
#include "core/favorites/favorites_file.h"
#include "gui/app/main_window.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace bc;

class TestMainWindowFavorites : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts from a fresh isolated environment with two saved favorites: one whose
    // folder exists and one whose folder is never created. The favorites file is written before
    // the window is built, so the window starts with both entries in place.
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        m_first = m_env->filePath(QStringLiteral("first folder"));
        QVERIFY(QDir().mkpath(m_first));
        favorites::FavoritesList list{{QStringLiteral("Work"), m_first},
                                      {QStringLiteral("Gone"), m_env->filePath("gone")}};
        // The favorites file's folder is created first so that the save has somewhere to write.
        QDir().mkpath(QFileInfo(favorites::favoritesFilePath()).absolutePath());
        QVERIFY(favorites::saveFavorites(favorites::favoritesFilePath(), list));
        m_window = new MainWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // The window is deleted before the environment is reset, so it is gone before its
        // surroundings are torn down.
        delete m_window;
        m_window = nullptr;
        m_env.reset();
    }

    // With two favorites saved, entries 0 and 1 are visible while entry 2 exists but stays hidden,
    // so the menu holds more slots than there are favorites.
    void menuShowsTheSavedFavorites()
    {
        auto *first = m_window->findChild<QAction *>(QStringLiteral("menuItemFavorite0"));
        auto *second = m_window->findChild<QAction *>(QStringLiteral("menuItemFavorite1"));
        auto *third = m_window->findChild<QAction *>(QStringLiteral("menuItemFavorite2"));
        QVERIFY(first && second && third);
        QVERIFY(first->isVisible());
        QVERIFY(first->text().contains(QStringLiteral("Work")));
        QVERIFY(second->isVisible());
        QVERIFY(!third->isVisible());
    }

    void choosingAFavoriteGoesThere()
    {
        // Through the menu as a person opens it: the Favorites menu, then the entry.
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("menuFavorites"));
        QVERIFY(menu);
        auto *entry = m_window->findChild<QAction *>(QStringLiteral("menuItemFavorite0"));
        // menu->exec blocks in its own event loop, so the key press is queued beforehand; it runs
        // inside that loop, and Return both triggers the entry and closes the menu so that exec
        // returns.
        QTimer::singleShot(0, menu, [menu, entry] {
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        menu->exec(m_window->mapToGlobal(QPoint(10, 10)));
        // The folder may change after exec returns, hence the retrying compare; trimming and
        // cleanPath keep spacing and separators from deciding the result.
        QTRY_COMPARE(QDir::cleanPath(m_window->currentFolderText().trimmed()),
                     QDir::cleanPath(m_first));
    }

    void aFavoriteWhoseFolderIsGoneStaysPut()
    {
        const QString before = m_window->currentFolderText();
        // Favorite 1 is the "gone" path, which init never creates.
        m_window->findChild<QAction *>(QStringLiteral("menuItemFavorite1"))->trigger();
        QCOMPARE(m_window->currentFolderText(), before);
    }

    void helpAndSupportOpenTheSitesPages()
    {
        // The address goes to the desktop through the shell layer; nothing is fetched.
        qputenv("BRINDLECAP_UPDATE_SITE", "http://127.0.0.1:9");
        platform::RecordingShellLauncher launcher;
        auto *grid = m_window->findChild<QTreeView *>(QStringLiteral("grid"));
        QVERIFY(grid);
        grid->setFocus();
        // The grid needs focus for F1 to reach the help command.
        QTest::keyClick(grid, Qt::Key_F1);
        m_window->action(QStringLiteral("SupportPelcor"))->trigger();
        qputenv("BRINDLECAP_UPDATE_SITE", "off");
        using Call = platform::RecordingShellLauncher::Call;
        QCOMPARE(launcher.calls,
                 QList<Call>({{"openWebAddress", {"http://127.0.0.1:9/help/"}},
                              {"openWebAddress", {"http://127.0.0.1:9/support/"}}}));
    }

private:
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    MainWindow *m_window = nullptr;
    QString m_first;
};

QTEST_MAIN(TestMainWindowFavorites)
#include "test_main_window_favorites.moc"
