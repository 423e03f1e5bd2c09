/*
 * Drives the favorites manager dialog, the add/rename dialog and the free favorites helpers
 * through simulated mouse and key input, then checks both the in-memory list and the saved file.
 * Each test opens a fresh FavoritesDialog over the fixture's list and a favorites file inside an
 * isolated environment that init rebuilds. Confirmations go to ScriptedQuestion instead of real
 * message boxes, so a test sets its answer before clicking and then reads back what was asked. A
 * modal dialog blocks the click that opens it, so whenModal must queue the interaction before that
 * click is sent.
 */
#include "common/scripted_questions.h"
#include "core/favorites/favorites_file.h"
#include "gui/add/add_profile.h"
#include "gui/favorites/favorites_actions.h"
#include "gui/favorites/favorites_add_dialog.h"
#include "gui/favorites/favorites_dialog.h"

#include "common/isolated_environment.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace bc;
using namespace bc::favorites;

namespace {

// Answers confirmations from a script and remembers what was asked.
class ScriptedQuestion : public ScriptedQuestions
{
public:
    // Returned by every askYesNo call; tests flip it between clicks to exercise both refusal and
    // consent with the same dialog.
    bool answer = true;
    // Every question text in asking order, so tests can check both the exact wording and how many
    // times the dialog asked.
    QStringList asked;
    // Only the caption of the latest question is kept.
    QString caption;
    bool askYesNo(const QString &c, const QString &text) override
    {
        caption = c;
        asked.append(text);
        return answer;
    }
};

// Builds count entries named "Fav i" with path "/data/fi"; numbered(3) gives Fav 0 to Fav 2 on
// /data/f0 to /data/f2. Tests call it again as the expected value, because lists are compared by
// contents.
FavoritesList numbered(int count)
{
    FavoritesList list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Fav %1").arg(i), QStringLiteral("/data/f%1").arg(i)});
    return list;
}

// Runs `act` once the next modal dialog of type T is open (the caller then opens it).
template <typename T> void whenModal(std::function<void(T *)> act)
{
    // Shared so that every rescheduled run counts against the same limit.
    auto tries = std::make_shared<int>(0);
    // The lambda holds its own std::function through this pointer, so it can queue itself again.
    auto step = std::make_shared<std::function<void()>>();
    *step = [act, tries, step] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        // 500 tries at 10 ms apart give about five seconds. After that it stops silently, act
        // never runs, and the test's later checks fail instead.
        if (++*tries < 500)
            QTimer::singleShot(10, *step);
    };
    // A zero delay runs the first check once events are processed, which happens inside the modal
    // exec started by the caller's click.
    QTimer::singleShot(0, *step);
}

QPoint rowCentre(QTableView *grid, int row, int column = 0)
{
    // The centre of the cell's rectangle is in viewport coordinates, which is what clicks sent to
    // grid->viewport() expect.
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void clickRow(QTableView *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    // With Qt::ControlModifier the click adds the row to the selection instead of replacing it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rowCentre(grid, row));
}

} // namespace

class TestFavoritesDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    // Handed to the dialog; tests read it after each action to see the edits the dialog made to
    // it.
    FavoritesList m_list;
    std::unique_ptr<FavoritesAddDialog> m_add;
    std::unique_ptr<FavoritesDialog> m_manager;
    // Passed to every dialog by pointer; init resets its answer and history.
    ScriptedQuestion m_question;

    QString file() const { return m_env->filePath(QStringLiteral("data/favorites.xml")); }

    // The order matters: the list is stored before the dialog takes it, and the add dialog exists
    // before the manager gets its pointer. Questions are wired in before reload and show.
    FavoritesDialog *open(const FavoritesList &list)
    {
        m_list = list;
        m_add = std::make_unique<FavoritesAddDialog>();
        m_manager = std::make_unique<FavoritesDialog>(m_list, file(), m_add.get());
        m_manager->setQuestions(&m_question);
        m_manager->reload();
        m_manager->show();
        // Only a warning, so a window that never gets exposed still lets the test run and fail on
        // its own checks.
        if (!QTest::qWaitForWindowExposed(m_manager.get()))
            qWarning("manager not shown");
        return m_manager.get();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        // Assigning a fresh object restores answer to true and empties asked and caption.
        m_question = ScriptedQuestion();
    }
    void cleanup()
    {
        // The manager goes first because it was given a pointer to the add dialog.
        m_manager.reset();
        m_add.reset();
    }

    void gridShowsEveryFavorite()
    {
        // Eleven rows make index 10 available, so a two-digit name and path are checked.
        FavoritesDialog *m = open(numbered(11));
        QCOMPARE(m->objectName(), QStringLiteral("frmFavorites"));
        QCOMPARE(m->gridFav->model()->rowCount(), 11);
        QCOMPARE(m->gridFav->model()->index(10, 0).data().toString(), QStringLiteral("Fav 10"));
        QCOMPARE(m->gridFav->model()->index(10, 1).data().toString(), QStringLiteral("/data/f10"));
        QCOMPARE(m->gridFav->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Folder"));
        clickRow(m->gridFav, 3);
        // Clicking a row puts that row's path in the status bar.
        QCOMPARE(m->sBar->currentMessage(), QStringLiteral("/data/f3"));
    }

    void deleteRowsOneAndThree()
    {
        FavoritesDialog *m = open(numbered(5));
        clickRow(m->gridFav, 1);
        clickRow(m->gridFav, 3, Qt::ControlModifier);
        // The first click is refused, so the list must stay exactly as it was.
        m_question.answer = false;
        QTest::mouseClick(m->btnDelete, Qt::LeftButton);
        // With two rows selected the question gives a count instead of a name.
        QCOMPARE(m_question.asked, QStringList({"Delete selected items(2) from favorites?"}));
        QCOMPARE(m_question.caption, QStringLiteral("Delete"));
        QCOMPARE(m_list, numbered(5)); // No changes nothing
        m_question.answer = true;
        QTest::mouseClick(m->btnDelete, Qt::LeftButton);
        // Removing rows 1 and 3 of five leaves entries 0, 2 and 4.
        QCOMPARE(m_list, FavoritesList({numbered(5)[0], numbered(5)[2], numbered(5)[4]}));
        QCOMPARE(m->gridFav->model()->rowCount(), 3);
        QCOMPARE(m->gridFav->model()->index(1, 0).data().toString(), QStringLiteral("Fav 2"));
    }

    void deleteOneNamesIt()
    {
        FavoritesDialog *m = open(numbered(3));
        clickRow(m->gridFav, 2);
        // The key moves the current row from 2 to 1, and the question names Fav 1. A single
        // deletion therefore follows the focused row rather than the clicked one.
        QTest::keyClick(m->gridFav, Qt::Key_Up); // the focused row is the subject
        QTest::mouseClick(m->btnDelete, Qt::LeftButton);
        QCOMPARE(m_question.asked, QStringList({"Delete Fav 1 from favorites?"}));
        QCOMPARE(m_list, FavoritesList({numbered(3)[0], numbered(3)[2]}));
    }

    void noticesWithoutSelection()
    {
        FavoritesDialog *m = open(numbered(3));
        // Nothing is selected right after opening, so Delete shows a notice and asks nothing.
        QTest::mouseClick(m->btnDelete, Qt::LeftButton);
        QVERIFY(m->pnlMsg->isVisible());
        QCOMPARE(m->pnlMsg->text(), QStringLiteral("Select item"));
        QVERIFY(m_question.asked.isEmpty());
        // The notice hides itself, here within three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!m->pnlMsg->isVisible(), 3000);
        clickRow(m->gridFav, 1);
        clickRow(m->gridFav, 2, Qt::ControlModifier);
        // Up with two rows selected is refused with a different notice, and the order is
        // unchanged.
        QTest::mouseClick(m->btnUp, Qt::LeftButton);
        QCOMPARE(m->pnlMsg->text(), QStringLiteral("Select only one item"));
        QCOMPARE(m_list, numbered(3));
    }

    void upAndDown()
    {
        FavoritesDialog *m = open(numbered(4));
        clickRow(m->gridFav, 0);
        QTest::mouseClick(m->btnUp, Qt::LeftButton); // first row: nothing
        QCOMPARE(m_list, numbered(4));
        clickRow(m->gridFav, 3);
        QTest::mouseClick(m->btnDown, Qt::LeftButton); // last row: nothing
        QCOMPARE(m_list, numbered(4));
        clickRow(m->gridFav, 1);
        // Down moves Fav 1 from index 1 to 2, and the current row and a single selection follow
        // it.
        QTest::mouseClick(m->btnDown, Qt::LeftButton);
        QCOMPARE(m_list[2].name, QStringLiteral("Fav 1"));
        QCOMPARE(m->gridFav->currentIndex().row(), 2);
        QCOMPARE(m->gridFav->selectionModel()->selectedRows().size(), 1);
        // Two Ups take Fav 1 from index 2 to 1 and then to 0, which pushes Fav 0 to index 1.
        QTest::mouseClick(m->btnUp, Qt::LeftButton);
        QTest::mouseClick(m->btnUp, Qt::LeftButton);
        QCOMPARE(m_list[0].name, QStringLiteral("Fav 1"));
        QCOMPARE(m_list[1].name, QStringLiteral("Fav 0"));
        QCOMPARE(m->gridFav->currentIndex().row(), 0);
    }

    void cleanAll()
    {
        FavoritesDialog *m = open(numbered(3));
        m_question.answer = false;
        // After a refusal, Clear keeps all three entries.
        QTest::mouseClick(m->btnClear, Qt::LeftButton);
        QCOMPARE(m_list.size(), 3);
        m_question.answer = true;
        QTest::mouseClick(m->btnClear, Qt::LeftButton);
        QCOMPARE(m_question.asked.last(), QStringLiteral("Delete all records?"));
        QVERIFY(m_list.isEmpty());
        QCOMPARE(m->gridFav->model()->rowCount(), 0);
    }

    void renameKeepsSpaces()
    {
        FavoritesDialog *m = open(numbered(2));
        QString captionWhileOpen;
        // Registered before the double click, whose modal exec would otherwise block the test.
        whenModal<FavoritesAddDialog>([&](FavoritesAddDialog *d) {
            captionWhileOpen = d->windowTitle();
            QCOMPARE(d->lblPath->text(), QStringLiteral("/data/f1"));
            // The old name comes in selected, so typing replaces it. The stored rename keeps its
            // leading and trailing spaces, unlike the trimming add path.
            QCOMPARE(d->edName->selectedText(), QStringLiteral("Fav 1"));
            QTest::keyClicks(d->edName, QStringLiteral("  Spaced name  "));
            QTest::keyClick(d->edName, Qt::Key_Return);
        });
        const QPoint at = rowCentre(m->gridFav, 1, 0);
        // A single click on row 1 comes first, then the double click that opens the rename dialog.
        QTest::mouseClick(m->gridFav->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m->gridFav->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(captionWhileOpen, QStringLiteral("Change name"));
        // After the rename the shared dialog's title is back to its add caption.
        QCOMPARE(m_add->windowTitle(), QStringLiteral("Add to favorites"));
        QCOMPARE(m_list[1].name, QStringLiteral("  Spaced name  "));
        QCOMPARE(m_list[1].path, QStringLiteral("/data/f1"));
    }

    void renameEscapeKeepsName()
    {
        FavoritesDialog *m = open(numbered(2));
        // Escape drops the typed text, so both names stay unchanged.
        whenModal<FavoritesAddDialog>([](FavoritesAddDialog *d) {
            QTest::keyClicks(d->edName, QStringLiteral("other"));
            QTest::keyClick(d->edName, Qt::Key_Escape);
        });
        QTest::mouseDClick(m->gridFav->viewport(), Qt::LeftButton, {}, rowCentre(m->gridFav, 0));
        QCOMPARE(m_list, numbered(2));
    }

    void addThroughButtonTrimsName()
    {
        const QString folder = m_env->filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
        FavoritesDialog *m = open(numbered(1));
        // The true flag puts the dialog in the file-system view; with false, Add does nothing, as
        // addCancelledLeavesNothing shows.
        m->setCurrentFolder(m_env->path(), true);
        // The add dialog opens only after the file dialog closes, so its wait is queued inside
        // this callback before Open is clicked.
        whenModal<QFileDialog>([&](QFileDialog *d) {
            d->selectFile(folder);
            whenModal<FavoritesAddDialog>([&](FavoritesAddDialog *add) {
                QCOMPARE(add->lblPath->text(), folder);
                QTest::keyClicks(add->edName, QStringLiteral("  Chosen  "));
                QTest::mouseClick(add->btnOKAdd, Qt::LeftButton);
            });
            auto *buttons = d->findChild<QDialogButtonBox *>();
            // The Open button is found through the dialog's button box; if there is none, the
            // QVERIFY fails the test.
            QPushButton *choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            QVERIFY(choose);
            QTest::mouseClick(choose, Qt::LeftButton);
        });
        QTest::mouseClick(m->btnAdd, Qt::LeftButton);
        QCOMPARE(m_list.size(), 2);
        // "  Chosen  " is stored as "Chosen", because adding trims the name.
        QCOMPARE(m_list[1], Favorite({QStringLiteral("Chosen"), folder}));
        QCOMPARE(m->gridFav->model()->rowCount(), 2);
    }

    void addCancelledLeavesNothing()
    {
        const QString folder = m_env->filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
        FavoritesDialog *m = open(numbered(1));
        // Replacing chooseFolder returns the folder directly, so no file dialog opens.
        m->chooseFolder = [&](QWidget *, const QString &) { return folder; };
        whenModal<FavoritesAddDialog>(
            [](FavoritesAddDialog *add) { QTest::mouseClick(add->btnCancelAdd, Qt::LeftButton); });
        QTest::mouseClick(m->btnAdd, Qt::LeftButton);
        QCOMPARE(m_list, numbered(1));
        QCOMPARE(m->gridFav->model()->rowCount(), 1);
        // Outside the file-system view Add does nothing at all.
        m->setCurrentFolder(m_env->path(), false);
        bool asked = false;
        m->chooseFolder = [&](QWidget *, const QString &) {
            asked = true;
            return folder;
        };
        QTest::mouseClick(m->btnAdd, Qt::LeftButton);
        // Outside the file-system view Add never even asks for a folder.
        QVERIFY(!asked);
    }

    void closingSavesAndKeepsTheAddProfile()
    {
        // A profile is saved into the same file first, to prove that saving favorites keeps it.
        AddProfile profile;
        profile.archTypeItem = 4;
        profile.compressionItem = 2;
        profile.passwordShowChecked = true;
        profile.fileNameEncryptionChecked = false;
        QVERIFY(saveAddProfile(file(), profile));
        FavoritesDialog *m = open(numbered(3));
        clickRow(m->gridFav, 0);
        QTest::mouseClick(m->btnDelete, Qt::LeftButton);
        // The deletion needs no setup because answer defaults to true. OK then closes the dialog
        // and writes the file.
        QTest::mouseClick(m->btnOK, Qt::LeftButton);
        QVERIFY(!m->isVisible());
        QCOMPARE(loadFavorites(file()).list, FavoritesList({numbered(3)[1], numbered(3)[2]}));
        const std::optional<AddProfile> kept = loadAddProfile(file());
        QVERIFY(kept);
        QCOMPARE(kept->archTypeItem, profile.archTypeItem);
        QCOMPARE(kept->compressionItem, profile.compressionItem);
        QCOMPARE(kept->passwordShowChecked, profile.passwordShowChecked);
        // And the profile can still be saved over the favorites.
        profile.archTypeItem = 1;
        QVERIFY(saveAddProfile(file(), profile));
        // Saving the profile again keeps the two remaining favorites.
        QCOMPARE(loadFavorites(file()).list.size(), 2);
    }

    void popupMenuOffersTheActions()
    {
        FavoritesDialog *m = open(numbered(2));
        QStringList texts;
        for (QAction *a : m->pmGrid->actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        // Separators are recorded as "-", so the order of the menu is compared in one list.
        QCOMPARE(texts, QStringList({"Add", "Delete", "-", "Up", "Down", "-", "Exit"}));
        clickRow(m->gridFav, 1);
        // The action moves the selected row 1 to the top. actExit then closes the dialog and saves
        // that order.
        m->actUp->trigger();
        QCOMPARE(m_list[0].name, QStringLiteral("Fav 1"));
        m->actExit->trigger();
        QVERIFY(!m->isVisible());
        QCOMPARE(loadFavorites(file()).list[0].name, QStringLiteral("Fav 1"));
    }

    void addCurrentFolderTrimsAndSaves()
    {
        FavoritesList list = numbered(1);
        FavoritesAddDialog dialog;
        // The dialog starts with the folder path as the name, and Enter accepts the trimmed name
        // typed after it.
        whenModal<FavoritesAddDialog>([](FavoritesAddDialog *d) {
            QCOMPARE(d->edName->text(), QStringLiteral("/home/u/work"));
            QTest::keyClicks(d->edName, QStringLiteral("  Work "));
            QTest::keyClick(d->edName, Qt::Key_Enter);
        });
        QVERIFY(addCurrentFolderToFavorites(nullptr, list, file(), QStringLiteral("/home/u/work"),
                                            dialog));
        QCOMPARE(list.last(), Favorite({QStringLiteral("Work"), QStringLiteral("/home/u/work")}));
        QCOMPARE(loadFavorites(file()).list, list);

        whenModal<FavoritesAddDialog>(
            [](FavoritesAddDialog *d) { QTest::keyClick(d->edName, Qt::Key_Escape); });
        // Escape makes the helper return false and leaves both the list and the file at two
        // entries.
        QVERIFY(
            !addCurrentFolderToFavorites(nullptr, list, file(), QStringLiteral("/tmp"), dialog));
        QCOMPARE(list.size(), 2);
        QCOMPARE(loadFavorites(file()).list.size(), 2);
    }

    void menuEntries()
    {
        QWidget window;
        auto *menu = new QMenu(&window);
        QList<QAction *> entries;
        for (int i = 0; i < kMenuEntries; ++i) {
            QAction *a = menu->addAction(QString());
            // Named menuItemFavorite0 onward; these are the entries checked after each
            // makeFavoritesMenu call.
            a->setObjectName(QStringLiteral("menuItemFavorite%1").arg(i));
            entries.append(a);
        }
        FavoritesList list = numbered(11);
        // A 130-character name is shown cut to its first 120 characters.
        list[0].name = QString(130, u'n');
        makeFavoritesMenu(&window, list);
        for (QAction *a : entries)
            QVERIFY(a->isVisible());
        QCOMPARE(entries[0]->text(), QString(120, u'n'));
        QCOMPARE(entries[9]->text(), QStringLiteral("Fav 9"));
        // A shorter list of three relabels the first three entries and hides entry 3 onward.
        makeFavoritesMenu(&window, numbered(3));
        QCOMPARE(entries[2]->text(), QStringLiteral("Fav 2"));
        QVERIFY(!entries[3]->isVisible());
        QVERIFY(!entries[9]->isVisible());
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestFavoritesDialogs)
#include "test_favorites_dialogs.moc"
