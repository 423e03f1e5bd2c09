/*
 * Tests the file extension manager dialog against a fresh ShellTestEnv for each slot: each test
 * builds FileAssociations for the environment's program and then drives an AssociationDialog
 * through its widgets, or through the blocking runAssociationManager and runInstaller entry
 * points. Helpers find a row by its extension caption, tick it with Space as a keyboard would, and
 * build save rows with chosen extensions checked. ManagerWatch polls for the modal manager, so
 * tests that call a blocking entry point can still read and answer the dialog. Outcomes are
 * checked in the registry, mimeapps.list, the XDG default query and a recording launcher.
 */
#include "common/recording_shell_launcher.h"
#include "core/platform/desktop_entries.h"
#include "core/platform/registry.h"
#include "core/shell/association_choice.h"
#include "core/shell/file_associations.h"
#include "core/shell/shell_test_env.h"
#include "gui/shell/association_dialog.h"
#include "gui/shell/shell_start.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace bc;
using namespace bc::shell;
using platform::Hive;
using platform::RecordingShellLauncher;
using platform::RegistryKey;

namespace {

// Prefix of the per-extension Explorer key. Appending ".7z\\UserChoice" and creating that key
// makes the type look taken by another program.
const QString kExplorer =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\");
// Heading colour the dialog uses once a saved type has been lost.
const QColor kMaroon(0x80, 0, 0);

// One save row per listed extension, in associationRowExtensions order, ticked only when the
// extension is in `checked`; the third field is always false.
QList<AssociationRow> rowsChecking(const QStringList &checked)
{
    QList<AssociationRow> rows;
    for (const QString &ext : associationRowExtensions())
        rows.append({ext, checked.contains(ext), false});
    return rows;
}

// Matches column 0 exactly and returns null unless exactly one row has that caption.
QTreeWidgetItem *rowOf(AssociationDialog &dialog, const QString &ext)
{
    const auto found = dialog.lv->findItems(ext, Qt::MatchExactly, 0);
    return found.size() == 1 ? found.first() : nullptr;
}

// Presses Space on a row, as a keyboard user ticks its box.
void toggleRow(AssociationDialog &dialog, const QString &ext)
{
    // The tree needs focus and a current item so that the Space key acts on this row and not on
    // another.
    dialog.lv->setFocus();
    dialog.lv->setCurrentItem(rowOf(dialog, ext));
    QTest::keyClick(dialog.lv, Qt::Key_Space);
}

// Watches for the manager to show modally and calls `act` with it; stops with the test.
class ManagerWatch
{
public:
    // The timer polls every 20 ms on the event loop, so it still fires while a modal exec() runs
    // its own nested loop.
    explicit ManagerWatch(std::function<void(AssociationDialog &)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Until the manager is shown modally, activeModalWidget is null or another widget, and
            // the cast turns both cases into null.
            auto *dialog = qobject_cast<AssociationDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before `act` runs, so the callback fires only once even if `act` spins the
            // event loop by clicking.
            m_timer.stop();
            shown = true;
            m_act(*dialog);
        });
        m_timer.start(20);
    }

    // Read after the blocking call to show whether the manager appeared at all.
    bool shown = false;

private:
    std::function<void(AssociationDialog &)> m_act;
    // The timer belongs to the watch, so polling ends when the scope holding the watch ends.
    QTimer m_timer;
};

} // namespace

class TestAssociationDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellTestEnv> m_env;

private slots:
    // Runs before every slot; replacing m_env gives each test its own empty registry and XDG
    // folders.
    void init()
    {
        m_env = std::make_unique<ShellTestEnv>();
        QVERIFY(m_env->isValid());
    }

    // Nothing associated: 27 unchecked rows in table order with their descriptions, the
    // captions, and the black heading.
    void rowsAndCaptions()
    {
        FileAssociations associations(m_env->program());
        // Reads the registry state before the dialog is built, because the rows take their checks
        // and markers from it.
        associations.checkRegisteredAssociations();
        AssociationDialog dialog(associations);
        QCOMPARE(dialog.size(), QSize(254, 529));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File extension manager"));
        QCOMPARE(dialog.btn_OK->text(), QStringLiteral("Save"));
        QCOMPARE(dialog.btn_cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.btn_all->text(), QStringLiteral("Mark all"));
        QCOMPARE(dialog.lv->headerItem()->text(0), QStringLiteral("Extension"));
        QCOMPARE(dialog.lv->headerItem()->text(1), QStringLiteral("Description"));
        QCOMPARE(dialog.lv->accessibleName(), QStringLiteral("File types"));
        // One row for each entry of associationRowExtensions; 27 is that table's length.
        QCOMPARE(dialog.lv->topLevelItemCount(), 27);
        QStringList captions;
        for (int i = 0; i < dialog.lv->topLevelItemCount(); ++i) {
            captions << dialog.lv->topLevelItem(i)->text(0);
            QCOMPARE(dialog.lv->topLevelItem(i)->checkState(0), Qt::Unchecked);
        }
        QCOMPARE(captions, associationRowExtensions());
        // FileAssociations also handles iso and msi, which the other tests associate, yet neither
        // one gets a row.
        QVERIFY(!captions.contains(QStringLiteral("iso")) &&
                !captions.contains(QStringLiteral("msi")));
        // The description has two spaces before the upper-case pattern.
        QCOMPARE(rowOf(dialog, QStringLiteral("zip"))->text(1), QStringLiteral("archive  *.ZIP"));
        QCOMPARE(dialog.lbl1->text(),
                 QStringLiteral("Brindlecap is default\nprogram for archives:"));
        QCOMPARE(dialog.lbl1->palette().color(QPalette::WindowText), QColor(Qt::black));
        // With nothing saved and nothing lost, the dialog reports no change.
        QVERIFY(!dialog.extensionsChanged());
    }

    // A type saved as checked and taken since shows unchecked with the marker, and the
    // heading turns maroon; "Mark all" checks every row and clears the markers.
    void lostAssociationIsMarked()
    {
        FileAssociations saved(m_env->program());
        // The ProgID keys are written first, so the save has a ProgID for the extensions to point
        // at.
        saved.writeProgIdKeys();
        // Saves zip and 7z as checked; needsElevation being false means the write went through for
        // this user.
        QVERIFY(
            !saveAssociations(saved, rowsChecking({QStringLiteral("zip"), QStringLiteral("7z")}))
                 .needsElevation);
        // A UserChoice key under .7z makes 7z look taken by another program after it was saved.
        QVERIFY(
            RegistryKey::create(Hive::CurrentUser, kExplorer + QStringLiteral(".7z\\UserChoice")));

        FileAssociations associations(m_env->program());
        associations.checkRegisteredAssociations();
        AssociationDialog dialog(associations);
        dialog.show();
        QTreeWidgetItem *lost = rowOf(dialog, QStringLiteral("7z"));
        QCOMPARE(lost->checkState(0), Qt::Unchecked);
        // The lost row is unchecked but carries a marker icon; rows that are still held or were
        // never saved have no icon.
        QVERIFY(!lost->icon(0).isNull());
        QCOMPARE(rowOf(dialog, QStringLiteral("zip"))->checkState(0), Qt::Checked);
        QVERIFY(rowOf(dialog, QStringLiteral("zip"))->icon(0).isNull());
        QVERIFY(rowOf(dialog, QStringLiteral("rar"))->icon(0).isNull());
        // A lost type counts as a change, even though nobody has touched a row.
        QVERIFY(dialog.extensionsChanged());
        QCOMPARE(dialog.lbl1->palette().color(QPalette::WindowText), kMaroon);
        QCOMPARE(dialog.lbl1->text(),
                 QStringLiteral("Attention! Some file types\nNow do not open in Brindlecap!\n"
                                "To fix, click the buttons\n\"Mark all\" and \"Save\""));
        QCOMPARE(dialog.lbl1->pos(), QPoint(18, 6));

        // "Mark all" checks every row and removes every marker.
        QTest::mouseClick(dialog.btn_all, Qt::LeftButton);
        for (int i = 0; i < dialog.lv->topLevelItemCount(); ++i) {
            QCOMPARE(dialog.lv->topLevelItem(i)->checkState(0), Qt::Checked);
            QVERIFY(dialog.lv->topLevelItem(i)->icon(0).isNull());
        }
    }

    void checkStringSetsTheRows()
    {
        FileAssociations associations(m_env->program());
        AssociationDialog dialog(associations);
        // One character per table row, with '1' meaning checked. "110" checks the first two rows
        // and leaves the rest unchecked.
        dialog.setChecks(QStringLiteral("110"));
        QCOMPARE(dialog.checks(), QStringLiteral("11") + QString(25, u'0'));
        // An empty string leaves the rows as they were, so the previous "11" pattern stays.
        dialog.setChecks(QString());
        QCOMPARE(dialog.checks(), QStringLiteral("11") + QString(25, u'0'));
        // Characters beyond the 27 rows are ignored.
        dialog.setChecks(QString(40, u'1'));
        QCOMPARE(dialog.checks(), QString(27, u'1'));
    }

    // Ticking rows and pressing Save associates them, for the desktop too; an unticked
    // row is released.
    void saveAppliesTheTickedRows()
    {
        FileAssociations associations(m_env->program());
        associations.checkRegisteredAssociations();
        AssociationDialog dialog(associations);
        dialog.show();
        // Key events need a window that is exposed; without that, the Space presses could miss the
        // tree.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        toggleRow(dialog, QStringLiteral("zip"));
        // Toggling 7z twice returns it to unchecked, so only zip ends up ticked.
        toggleRow(dialog, QStringLiteral("7z"));
        toggleRow(dialog, QStringLiteral("7z"));
        QCOMPARE(rowOf(dialog, QStringLiteral("zip"))->checkState(0), Qt::Checked);
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(associations.isAssociated(QStringLiteral(".zip")));
        QVERIFY(!associations.isAssociated(QStringLiteral(".7z")));
        QCOMPARE(associations.countAssociated(), 1);
        // The desktop default is compared only when the XDG query gives an answer.
        if (const auto answer = ShellTestEnv::xdgDefault(QStringLiteral("application/zip")))
            QCOMPARE(*answer, QStringLiteral("brindlecap.desktop"));
    }

    // Cancel changes nothing.
    void cancelSavesNothing()
    {
        FileAssociations associations(m_env->program());
        AssociationDialog dialog(associations);
        dialog.show();
        dialog.setChecks(QStringLiteral("1111"));
        QTest::mouseClick(dialog.btn_cancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(associations.countAssociated(), 0);
        // Cancel does not even create mimeapps.list.
        QVERIFY(!QFile::exists(m_env->path(QStringLiteral("config/mimeapps.list"))));
    }

    // A registry this user cannot write: Save re-runs the program elevated with "-ext"
    // and the rows' check string.
    void saveWithoutRightsElevates()
    {
        RecordingShellLauncher launcher;
        // A regular file named blocker; the registry directory is set beneath it, so that
        // directory cannot be created and a direct write fails.
        QFile blocker(m_env->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("BRINDLECAP_REGISTRY_DIR",
                QFile::encodeName(blocker.fileName() + QStringLiteral("/reg")));
        FileAssociations associations(m_env->program());
        AssociationDialog dialog(associations);
        dialog.show();
        dialog.setChecks(QStringLiteral("0101"));
        QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
        // Exactly one elevated run of the executable with "-ext" and the full check string: "0101"
        // padded to 27 characters with 23 zeros.
        QCOMPARE(launcher.calls, (QList<RecordingShellLauncher::Call>{
                                     {QStringLiteral("runElevated"),
                                      {m_env->program().executable, QStringLiteral("-ext"),
                                       QStringLiteral("0101") + QString(23, u'0')}}}));
        // Handing the save to an elevated run does not count as a failed save.
        QVERIFY(!dialog.saveFailed());
    }

    // "-ext" alone: the manager shows with every row checked only while nothing is
    // associated; saving it associates every listed type.
    void firstStartAsksOnlyOnce()
    {
        const ShellProgram program = m_env->program();
        QString heading;
        QString checks;
        {
            // The watch lives inside this block, so its timer is gone before the second run.
            ManagerWatch watch([&](AssociationDialog &dialog) {
                heading = dialog.lbl1->text();
                checks = dialog.checks();
                QTest::mouseClick(dialog.btn_OK, Qt::LeftButton);
            });
            // Passing true with an empty check string is the bare "-ext" first start; the watch
            // saves whatever the dialog shows.
            QCOMPARE(runAssociationManager(true, QString(), program), 0);
            QVERIFY(watch.shown);
        }
        // With nothing associated, the first start checks all 27 rows.
        QCOMPARE(checks, QString(27, u'1'));
        QCOMPARE(heading, QStringLiteral("You can set Brindlecap\nas default for archives:"));
        FileAssociations associations(program);
        // Saving that dialog associates all 27 listed types.
        QCOMPARE(associations.countAssociated(), 27);

        // After the first save, a second first start must not show the manager; the watch would
        // reject it if it did.
        ManagerWatch watch([](AssociationDialog &dialog) { dialog.reject(); });
        QCOMPARE(runAssociationManager(true, QString(), program), 0);
        QVERIFY(!watch.shown);
    }

    // One type of the 29 associated, even one without a row: the first start neither asks
    // nor writes anything beyond the ProgID keys.
    void firstStartWithAnAssociatedTypeWritesNothing()
    {
        const ShellProgram program = m_env->program();
        FileAssociations associations(program);
        associations.writeProgIdKeys();
        // .msi is associated in both the registry and the desktop defaults, even though it has no
        // row in the dialog.
        QVERIFY(associations.associate(QStringLiteral(".msi")));
        QVERIFY(associations.applyDesktopDefaults({QStringLiteral("msi")}, {}));
        const QString hive = m_env->path(QStringLiteral("registry/user.reg"));
        // Snapshots of the user hive and mimeapps.list, compared after the run to prove nothing
        // was written.
        const QString userHive = ShellTestEnv::read(hive);
        const QString list =
            ShellTestEnv::read(m_env->path(QStringLiteral("config/mimeapps.list")));
        ManagerWatch watch([](AssociationDialog &dialog) { dialog.reject(); });
        QCOMPARE(runAssociationManager(true, QString(), program), 0);
        QVERIFY(!watch.shown);
        QCOMPARE(ShellTestEnv::read(hive), userHive);
        QCOMPARE(ShellTestEnv::read(m_env->path(QStringLiteral("config/mimeapps.list"))), list);
    }

    // "-ext 110": the manager opens with the rows from the string, whatever is associated.
    void checkStringFromTheCommandLine()
    {
        QString checks;
        ManagerWatch watch([&](AssociationDialog &dialog) {
            checks = dialog.checks();
            dialog.reject();
        });
        // Passing false with "110" opens the manager with those checks regardless of the current
        // associations.
        QCOMPARE(runAssociationManager(false, QStringLiteral("110"), m_env->program()), 0);
        QVERIFY(watch.shown);
        QCOMPARE(checks, QStringLiteral("11") + QString(25, u'0'));
    }

    // "-install" from start to end: the keys, the desktop entry, the first-start manager,
    // and after Save the desktop opens archives with the program.
    void installThenSave()
    {
        RecordingShellLauncher launcher;
        const ShellProgram program = m_env->program();
        ManagerWatch watch(
            [](AssociationDialog &dialog) { QTest::mouseClick(dialog.btn_OK, Qt::LeftButton); });
        // The install path writes the keys and the desktop entry, then runs the first-start
        // manager, which the watch saves.
        QCOMPARE(runInstaller(commandline::InstallerSwitch::Install, program), 0);
        QVERIFY(watch.shown);
        // The environment's rights are enough, so no elevated relaunch is recorded.
        QVERIFY(launcher.calls.isEmpty());
        const auto entry =
            platform::defaultApplicationFor(QStringLiteral("application/x-7z-compressed"));
        QVERIFY(entry);
        QCOMPARE(entry->id, QStringLiteral("brindlecap.desktop"));
        // The desktop entry's command line starts with the program's executable.
        QCOMPARE(platform::commandLineFor(*entry, {}).value(0), program.executable);
        if (const auto answer =
                ShellTestEnv::xdgDefault(QStringLiteral("application/x-7z-compressed")))
            QCOMPARE(*answer, QStringLiteral("brindlecap.desktop"));
    }
};

// QTEST_MAIN creates a QApplication, which the dialogs and key events need.
QTEST_MAIN(TestAssociationDialog)
#include "test_association_dialog.moc"
