// The main window's Add command: from the selection to an archive in the shown folder.
#include "common/file_size_limit.h"
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/window_under_test.h"
#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace bc;

class TestAddCommand : public QObject
{
    Q_OBJECT
private:
    // Built fresh in init and destroyed in cleanup, so each test gets a new window and its own
    // temporary home.
    std::unique_ptr<test::WindowUnderTest> m_ui;
    test::RecordingPrompts *m_prompts = nullptr;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir;

    void selectRows(const QStringList &names)
    {
        // The failure message lists the names that were looked for.
        QVERIFY2(test::selectRowsByName(*w, *grid, names), qPrintable(names.join(u' ')));
    }

    // Triggers Add; when the dialog shows, records the proposed name, picks the type (and
    // the name, when given) and confirms.
    QString add(const QString &type, const QString &name = {})
    {
        // The dialog is looked up before Add is triggered, so the window must already own this
        // AddDialog instance and reuse it when Add runs.
        AddDialog *dialog = w->findChild<AddDialog *>();
        QString proposed;
        // The timer keeps firing every 10 ms while the dialog is open. This flag makes the dialog
        // get driven only once, even if it is still visible on later ticks before the OK click is
        // handled.
        bool driven = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!dialog->isVisible() || driven)
                return;
            driven = true;
            proposed = dialog->edArchName->text();
            // findText returns -1 for a type that is not listed. The loop below then does nothing,
            // and the dialog's current type is kept.
            const int index = dialog->cbArchType->findText(type);
            // As a person picks a type: arrow keys on the closed list.
            while (index >= 0 && dialog->cbArchType->currentIndex() != index)
                QTest::keyClick(dialog->cbArchType, index > dialog->cbArchType->currentIndex()
                                                        ? Qt::Key_Down
                                                        : Qt::Key_Up);
            // selectAll makes the typed name replace the proposed one rather than being added to
            // it.
            if (!name.isEmpty()) {
                dialog->edArchName->selectAll();
                QTest::keyClicks(dialog->edArchName, name);
            }
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        });
        // The timer is started before the trigger because proposed can only be filled while
        // trigger() is still running. The test relies on the dialog running its own event loop
        // inside the trigger, during which these ticks are delivered.
        driver.start(10);
        w->action(QStringLiteral("AddArch"))->trigger();
        return proposed;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work/src"));
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/docs")));
        // Creates a.txt holding "hello" and docs/b.txt holding "text" inside the shown folder.
        QVERIFY(test::runShell(m_dir,
                               QStringLiteral("printf hello > a.txt; printf text > docs/b.txt")));
        // The window is kept hidden. The dialog still becomes visible, and the driver waits for
        // that.
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        grid = m_ui->grid;
        w->navigateTo(m_dir);
    }

    void cleanup() { m_ui.reset(); }

    void addsTheSelectionAndShowsTheNewArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("check");
        // One row per engine. The check column is a shell command that lists the new archive, with
        // 7zz for the library row and with the program named in BC_ARC for the console row.
        QTest::newRow("library") << "7z"
                                 << "7zz l -slt src.7z";
        QTest::newRow("console") << "arc" << qEnvironmentVariable("BC_ARC") + " l src.arc";
    }
    void addsTheSelectionAndShowsTheNewArchive()
    {
        QFETCH(QString, type);
        QFETCH(QString, check);
        selectRows({QStringLiteral("a.txt"), QStringLiteral("docs")});
        // The proposed name is read before the type is changed, which is why it ends in .7z for
        // both rows.
        const QString proposed = add(type);
        // Several entries: named after the shown folder.
        QCOMPARE(proposed, QStringLiteral("src.7z"));
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        const QString archive = QStringLiteral("src.") + type;
        QByteArray listing;
        QVERIFY(test::runShell(m_dir, check, &listing));
        // The listing must include docs/b.txt, so a selected folder is added together with its
        // contents.
        QVERIFY2(listing.contains("a.txt") && listing.contains("docs/b.txt"), listing.constData());
        // The folder was listed again, the new archive is in the grid.
        QVERIFY(w->folderView().rowOfName(archive) >= 0);
    }

    void writeFailureKeepsTheArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("reason");
        // The make command first builds old.<type> holding a.txt. The reason is the text each
        // engine is expected to report when the write is cut short.
        QTest::newRow("library") << "7z"
                                 << "7zz a -bd old.7z a.txt >/dev/null"
                                 << "The archive was not written: Cannot write";
        QTest::newRow("console") << "arc"
                                 << qEnvironmentVariable("BC_ARC") +
                                        " a old.arc a.txt -y >/dev/null"
                                 << "File too large";
    }
    void writeFailureKeepsTheArchive()
    {
        QFETCH(QString, type);
        QFETCH(QString, make);
        QFETCH(QString, reason);
        QVERIFY(test::runShell(m_dir, make));
        // 3,000,000 random bytes barely compress, so any archive holding big.bin goes past the
        // 1,000,000-byte limit set below.
        QVERIFY(test::runShell(m_dir, QStringLiteral("head -c 3000000 /dev/urandom > big.bin")));
        const QString archive = m_dir + QStringLiteral("/old.") + type;
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Hidden entries are included, so a leftover work file whose name starts with a dot would
        // still cause the later comparison to fail.
        const QStringList entriesBefore = QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden);
        // Listing the folder again makes big.bin and old.<type> appear in the grid before the
        // selection is made.
        w->navigateTo(m_dir);
        selectRows({QStringLiteral("big.bin")});

        // No file may grow past 1 MB: the write fails as on a full disk.
        {
            // The limit applies only inside this block. The file checks below run after it has
            // been lifted.
            test::FileSizeLimit limit(1000000);
            QVERIFY(limit.isValid());
            // Typing old.<type> as the name makes Add write into the existing archive, which must
            // come through unchanged.
            add(type, QStringLiteral("old.") + type);
        }

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // No work file is left beside it.
        QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        // The console engine reports the failure through the error prompt, while the library
        // engine reports it in the message panel.
        const QString told =
            type == QLatin1String("arc") ? m_prompts->errors.value(0) : panel->text();
        QVERIFY2(told.contains(reason), qPrintable(told));
    }

    void nothingSelectedSaysSo()
    {
        // With no rows selected, Add must not show the dialog. It reports the reason in the panel
        // instead and creates no archive.
        grid->selectionModel()->clearSelection();
        w->action(QStringLiteral("AddArch"))->trigger();
        QVERIFY(!w->findChild<AddDialog *>()->isVisible());
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        QVERIFY(panel && !panel->isHidden());
        QCOMPARE(panel->text(), QStringLiteral("No file selected"));
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/src.7z")));
    }
};

QTEST_MAIN(TestAddCommand)
#include "test_add_command.moc"
