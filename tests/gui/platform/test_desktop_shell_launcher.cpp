/*
 * Qt Test suite for DesktopShellLauncher against the FakeApps fixture, which registers fake
 * applications for a MIME type and records how each is started. openWithChooser brings up an
 * AppChooserDialog; the tests find it by scanning visible top-level widgets, pick or cancel in it,
 * and then check the fake apps' recorded arguments or marker files. cleanup() deletes any chooser
 * a failed test left open.
 */
#include "common/test_apps_fixture.h"
#include "gui/platform/app_chooser_dialog.h"
#include "gui/platform/desktop_shell_launcher.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace bc::platform;

class TestDesktopShellLauncher : public QObject
{
    Q_OBJECT

private:
    // Returns the first visible chooser among top-level widgets, or nullptr; hidden ones are
    // ignored.
    static AppChooserDialog *openChooser()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<AppChooserDialog *>(w); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

private slots:
    void cleanup()
    {
        // A failed test must not leave its dialog to the next one.
        while (AppChooserDialog *dialog = openChooser())
            delete dialog;
    }

    void theChooserStartsThePickedApplication()
    {
        FakeApps apps;
        apps.addApp(QStringLiteral("first"), QStringLiteral("text/plain;"));
        apps.addApp(QStringLiteral("second"), QStringLiteral("text/plain;"));
        const QString file = apps.root() + QStringLiteral("/notes.txt");
        FakeApps::write(file, QStringLiteral("text"));

        DesktopShellLauncher launcher;
        QVERIFY(launcher.openWithChooser(file));
        // QTRY_VERIFY processes events and retries until the chooser is shown or the timeout
        // passes.
        QTRY_VERIFY(openChooser());
        AppChooserDialog *dialog = openChooser();
        QCOMPARE(dialog->objectName(), QStringLiteral("openWithChooser"));
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("applications"));
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        // Row 1 must be the second app added, shown as "App second".
        QCOMPARE(list->item(1)->text(), QStringLiteral("App second"));
        list->setCurrentRow(1);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Waits until the second app has been started with the file as its only argument.
        QTRY_COMPARE(apps.argsOf(QStringLiteral("second")), QStringList{file});
        QVERIFY(apps.argsOf(QStringLiteral("first")).isEmpty());
        QTRY_VERIFY(!openChooser());
    }

    void cancellingTheChooserStartsNothing()
    {
        FakeApps apps;
        apps.addApp(QStringLiteral("only"), QStringLiteral("text/plain;"));
        const QString file = apps.root() + QStringLiteral("/a.txt");
        FakeApps::write(file, QStringLiteral("text"));
        QVERIFY(DesktopShellLauncher().openWithChooser(file));
        QTRY_VERIFY(openChooser());
        openChooser()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QTRY_VERIFY(!openChooser());
        // Gives a wrongly started app time to leave its marker, so the missing marker means
        // nothing ran.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(apps.marker(QStringLiteral("only"))));
        // Nothing to choose for a file that is not there.
        QVERIFY(!DesktopShellLauncher().openWithChooser(apps.root() + QStringLiteral("/none")));
    }

    void aChooserWithoutApplicationsCannotBeAccepted()
    {
        // With an empty application list, OK stays disabled and nothing counts as selected.
        AppChooserDialog dialog(QStringLiteral("/tmp/x.unknown"), {});
        QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!dialog.selectedApplication());
    }

    void openFallsBackToTheDesktopFiles()
    {
        FakeApps apps;
        apps.addApp(QStringLiteral("viewer"), QStringLiteral("text/plain;"));
        const QString file = apps.root() + QStringLiteral("/b.txt");
        FakeApps::write(file, QStringLiteral("text"));
        // After installation the global shellLauncher() must be a DesktopShellLauncher, and a
        // plain open must start the registered viewer.
        installDesktopShellLauncher();
        QVERIFY(dynamic_cast<DesktopShellLauncher *>(&shellLauncher()));
        QVERIFY(shellLauncher().open(file));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("viewer")), QStringList{file});
        // nullptr is passed so the launcher installed here is not left in place for later tests.
        setDefaultShellLauncher(nullptr);
    }
};

QTEST_MAIN(TestDesktopShellLauncher)
#include "test_desktop_shell_launcher.moc"
