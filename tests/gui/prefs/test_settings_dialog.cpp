/*
 * Qt Test suite for SettingsDialog, which MainWindow creates as its child, checked against the
 * current-user program key inside an isolated environment. Many options are presence flags: a
 * stored value, even an empty one, unchecks its box, and clicking a box writes or deletes that
 * value at once. The folder tree, drop-down list and style reach the main window only when OK is
 * pressed. start() writes wanted values before MainWindow is built, because the window reads them
 * on creation. loadSettingsState() rereads the key into the dialog. cleanup() deletes the window
 * and resets style, language and environment.
 */
#include "core/platform/registry.h"
#include "core/settings/language_dispatcher.h"
#include "core/settings/settings.h"
#include "core/vscan/service_config.h"
#include "gui/app/main_window.h"
#include "gui/app/skins.h"
#include "gui/prefs/settings_dialog.h"

#include "common/isolated_environment.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QtTest>

using namespace bc;
using platform::Hive;
using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;

namespace {

std::optional<RegistryKey> programKey()
{
    // nullopt when the program key does not exist; this helper never creates it.
    return RegistryKey::open(Hive::CurrentUser, kProgramKey);
}

RegistryKey createdProgramKey()
{
    // Creates the key when absent; the result is dereferenced without a check.
    return *RegistryKey::create(Hive::CurrentUser, kProgramKey);
}

QStringList sortedValueNames()
{
    // Sorted case-insensitively so comparisons do not depend on the order the registry gives;
    // empty when there is no key.
    auto key = programKey();
    if (!key)
        return {};
    QStringList names = key->valueNames();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Every value of the program key with its type and data.
QMap<QString, RegValue> programValues()
{
    QMap<QString, RegValue> values;
    if (auto key = programKey()) {
        for (const QString &name : key->valueNames())
            values.insert(name, *key->value(name));
    }
    return values;
}

// The five boxes shown in the dialog; chkHideInform and chkShowInfoAfterDrop are hidden and not
// listed.
const QStringList kVisibleBoxes{
    QStringLiteral("chkShowComment"), QStringLiteral("chkLoadAddProfile"),
    QStringLiteral("chkShowExplorer"), QStringLiteral("chkRarStyleDirCheckBox"),
    QStringLiteral("chkShowExtractFolderInExplorer")};

// The seven flag values. The first five match kVisibleBoxes in order, ShowInfo goes with
// chkHideInform, and NotShowInfoAfterDrop with chkShowInfoAfterDrop.
const QStringList kAllFlags{settings::HideCommentWindow,       settings::DoNotLoadAddProfileOnStart,
                            settings::DoNotShowExplorer,       settings::DirComboBoxRarStyle,
                            settings::ShowExtractedInExplorer, settings::ShowInfo,
                            settings::NotShowInfoAfterDrop};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_dir;
    MainWindow *m_main = nullptr;

    // The main window reads the stored display options when it is created, so values
    // that should be in force at start are written before.
    SettingsDialog *start(const QMap<QString, QString> &storedBeforeStart = {})
    {
        // Each pair is written as a string value, creating the key on first use.
        for (auto it = storedBeforeStart.begin(); it != storedBeforeStart.end(); ++it)
            createdProgramKey().writeString(it.key(), it.value());
        // A raw pointer deleted in cleanup(); the dialog is its child, so it goes with it.
        m_main = new MainWindow();
        return m_main->findChild<SettingsDialog *>();
    }

    QCheckBox *box(SettingsDialog *dlg, const QString &name)
    {
        // qFatal stops the whole run with the box's name rather than crashing later on a null
        // pointer.
        auto *b = dlg->findChild<QCheckBox *>(name);
        if (!b)
            qFatal("no check box %s", qPrintable(name));
        return b;
    }

    void pressOk(SettingsDialog *dlg)
    {
        // sBitBtn1 is the OK button.
        dlg->findChild<QPushButton *>(QStringLiteral("sBitBtn1"))->click();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
        qputenv("LC_ALL", "C");
    }

    void apiKeyTypedIsStoredOnOk_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        // 64 hexadecimal digits. Rows check that a valid key is lower-cased and trimmed, and that
        // 63 or 65 digits or a 'g' are refused. Clearing removes the stored key, and a refused key
        // leaves the stored one in place.
        const QString key = QStringLiteral("0123456789abcdef").repeated(4);
        QTest::newRow("a key") << QString() << key << key << true;
        QTest::newRow("upper case is stored lower") << QString() << key.toUpper() << key << true;
        QTest::newRow("blanks around it") << QString() << u' ' + key + u' ' << key << true;
        QTest::newRow("too short") << QString() << key.left(63) << QString() << false;
        QTest::newRow("too long") << QString() << key + u'0' << QString() << false;
        QTest::newRow("not hexadecimal") << QString() << key.left(63) + u'g' << QString() << false;
        QTest::newRow("cleared removes the stored key") << key << QString() << QString() << true;
        QTest::newRow("a bad key keeps the stored one")
            << key << QStringLiteral("zz") << key << false;
    }

    void apiKeyTypedIsStoredOnOk()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        // Cleared so the outcome does not depend on the test process's environment.
        qunsetenv("BRINDLECAP_VSCAN_APIKEY");
        if (!before.isEmpty())
            QVERIFY(vscan::storeApiKey(before));
        SettingsDialog *dlg = start();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edApiKey"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), before);
        QVERIFY(!edit->accessibleName().isEmpty());
        // The stored key is never shown in clear while the field is not being edited.
        QCOMPARE(edit->echoMode(), QLineEdit::PasswordEchoOnEdit);
        // The field is emptied through the keyboard before typing, as a user would.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        pressOk(dlg);
        // The dialog closes as accepted only for a valid or empty key. The hint shows exactly when
        // it stays open.
        QCOMPARE(dlg->result() == QDialog::Accepted, accepted);
        QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("lblApiKeyHint"))->isVisible(), !accepted);
        auto key = programKey();
        const QString value =
            key ? key->readString(vscan::kApiKeyValue).value_or(QString()) : QString();
        QCOMPARE(value, stored);
        // With nothing stored, loading falls back to the built-in key.
        QCOMPARE(vscan::ServiceConfig::load().apiKey,
                 stored.isEmpty() ? vscan::builtInApiKey() : stored);
    }

    // Typed and picked as a user does; the protocol shown follows the key until picked.
    void protocolFollowsTheKeyUntilPicked_data()
    {
        QTest::addColumn<QString>("keyBefore");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pressed"); // Qt::Key_Home (API v3), Qt::Key_End, or 0
        QTest::addColumn<int>("shown");   // the entry shown when OK is pressed
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("v3");
        const QString key = QStringLiteral("0123456789abcdef").repeated(4);
        QTest::newRow("no key: API v2") << ""
                                        << ""
                                        << "" << 0 << 1 << "" << false;
        QTest::newRow("a key typed turns API v3 on") << ""
                                                     << "" << key << 0 << 0 << "" << true;
        QTest::newRow("API v2 picked with a key is kept")
            << ""
            << "" << key << int(Qt::Key_End) << 1 << "v2" << false;
        QTest::newRow("API v3 picked without a key")
            << ""
            << ""
            << "" << int(Qt::Key_Home) << 0 << "v3" << true;
        QTest::newRow("a stored choice stays while a key is typed")
            << ""
            << "v2" << key << 0 << 1 << "v2" << false;
        QTest::newRow("the key cleared falls back to API v2") << key << ""
                                                              << "" << 0 << 1 << "" << false;
    }

    void protocolFollowsTheKeyUntilPicked()
    {
        QFETCH(QString, keyBefore);
        QFETCH(QString, storedBefore);
        QFETCH(QString, typed);
        QFETCH(int, pressed);
        QFETCH(int, shown);
        QFETCH(QString, stored);
        QFETCH(bool, v3);
        qunsetenv("BRINDLECAP_VSCAN_APIKEY");
        qunsetenv("BRINDLECAP_VSCAN_PROTOCOL");
        if (!keyBefore.isEmpty())
            QVERIFY(vscan::storeApiKey(keyBefore));
        QMap<QString, QString> before;
        if (!storedBefore.isEmpty())
            before.insert(vscan::kProtocolValue, storedBefore);
        SettingsDialog *dlg = start(before);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edApiKey"));
        auto *protocol = dlg->findChild<QComboBox *>(QStringLiteral("cbVScanProtocol"));
        QVERIFY(edit && protocol);
        QCOMPARE(protocol->count(), 2);
        QCOMPARE(protocol->itemText(0), QStringLiteral("API v3"));
        QCOMPARE(protocol->itemText(1), QStringLiteral("as specified (API v2 and web pages)"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        if (pressed != 0) {
            protocol->setFocus();
            // Home picks entry 0 (API v3) and End picks entry 1.
            QTest::keyClick(protocol, Qt::Key(pressed));
        }
        QCOMPARE(protocol->currentIndex(), shown);
        pressOk(dlg);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        auto key = programKey();
        // The stored protocol text is empty unless a choice was picked now or stored before.
        QCOMPARE(key ? key->readString(vscan::kProtocolValue).value_or(QString()) : QString(),
                 stored);
        QCOMPARE(vscan::ServiceConfig::load().protocol == vscan::ServiceProtocol::ApiV3, v3);
        // Shown again, the dialog shows what is in force.
        dlg->loadSettingsState();
        // Entry 0 exactly when API v3 is in force.
        QCOMPARE(protocol->currentIndex(), v3 ? 0 : 1);
    }

    void cleanup()
    {
        delete m_main; // owns the dialog
        m_main = nullptr;
        // Style and language are reset so a change made by one test does not reach the next.
        applySkin(QString());
        LanguageDispatcher::instance().setActiveLanguage(Language::English);
        m_dir.reset();
    }

    void controlsCarryNamesAndTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        // Each row names a control, its text property and whether it starts hidden. The API key
        // hint and the two information boxes are hidden.
        QTest::newRow("style label") << "sLabel1"
                                     << "Form style:" << false;
        QTest::newRow("comment") << "chkShowComment"
                                 << "Show archive comment" << false;
        QTest::newRow("profile") << "chkLoadAddProfile"
                                 << "Load archive profiles" << false;
        QTest::newRow("explorer") << "chkShowExplorer"
                                  << "Don`t show left explorer" << false;
        QTest::newRow("drop-down") << "chkRarStyleDirCheckBox"
                                   << "Show dropdown list" << false;
        QTest::newRow("extract folder") << "chkShowExtractFolderInExplorer"
                                        << "Show files in explorer after extract" << false;
        QTest::newRow("extension manager") << "btnExtManager"
                                           << "File extension manager" << false;
        QTest::newRow("ok") << "sBitBtn1"
                            << "OK" << false;
        QTest::newRow("api key label") << "lblApiKey"
                                       << "Virus scan API key (empty: the built-in key):" << false;
        QTest::newRow("api key field") << "edApiKey"
                                       << "" << false;
        QTest::newRow("api key hint") << "lblApiKeyHint"
                                      << "The key is 64 hexadecimal digits." << true;
        QTest::newRow("protocol label") << "lblVScanProtocol"
                                        << "Service protocol:" << false;
        QTest::newRow("hide information") << "chkHideInform"
                                          << "Don`t show file information" << true;
        QTest::newRow("information after drop") << "chkShowInfoAfterDrop"
                                                << "Show file information" << true;
    }
    void controlsCarryNamesAndTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, hidden);
        SettingsDialog *dlg = start();
        QCOMPARE(dlg->objectName(), QStringLiteral("frmSettings"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Settings"));
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));

        auto *w = dlg->findChild<QWidget *>(name);
        QVERIFY(w);
        // For the line edit the text property is its empty content.
        QCOMPARE(w->property("text").toString(), text);
        QVERIFY(!w->accessibleName().isEmpty());
        QCOMPARE(w->isVisible(), !hidden);
    }

    void captionsFollowLanguageChange()
    {
        // Marks every text of the dialog's own context, so a caption that is not set
        // again after a switch keeps its English text.
        class MarkingTranslator : public QTranslator
        {
        public:
            // Other contexts get an empty string, which leaves their source text. The dialog's own
            // texts come back wrapped in angle brackets.
            QString translate(const char *context, const char *source, const char *,
                              int) const override
            {
                if (qstrcmp(context, "bc::SettingsDialog") != 0)
                    return QString();
                return QStringLiteral("<%1>").arg(QLatin1String(source));
            }
            // Reports itself non-empty, so it is never taken for a translator with no texts.
            bool isEmpty() const override { return false; }
        } translator;

        SettingsDialog *dlg = start();
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The language change reaches the dialog through the event queue, hence the retrying
        // compare.
        QTRY_COMPARE(dlg->windowTitle(), QStringLiteral("<Settings>"));
        for (const QString &name :
             kVisibleBoxes + QStringList{QStringLiteral("chkHideInform"),
                                         QStringLiteral("chkShowInfoAfterDrop")}) {
            QCheckBox *b = box(dlg, name);
            QVERIFY2(b->text().startsWith(u'<') && b->text().endsWith(u'>'), qPrintable(name));
            // The accessible name must follow the translated caption.
            QCOMPARE(b->accessibleName(), b->text());
        }
        QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("sLabel1"))->text(),
                 QStringLiteral("<Form style:>"));
        QCOMPARE(dlg->findChild<QPushButton *>(QStringLiteral("sBitBtn1"))->text(),
                 QStringLiteral("<OK>"));

        QVERIFY(QCoreApplication::removeTranslator(&translator));
        // Once the translator is removed, the captions return to English.
        QTRY_COMPARE(dlg->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(box(dlg, QStringLiteral("chkShowComment"))->text(),
                 QStringLiteral("Show archive comment"));
    }

    void everyControlIsNamed()
    {
        SettingsDialog *dlg = start();
        const auto controls = dlg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Exactly 16 direct child widgets, so adding or removing a control changes this count.
        QCOMPARE(controls.size(), 16);
        for (QWidget *w : controls) {
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        auto *styles = dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"));
        QVERIFY(styles);
        QVERIFY(!styles->isEditable());
    }

    void emptyKeyChecksEveryVisibleBox()
    {
        QMap<QString, QString> flags;
        // All seven flags present with empty content, so every visible box starts unchecked.
        for (const QString &flag : kAllFlags)
            flags.insert(flag, QString());
        SettingsDialog *dlg = start(flags);
        for (const QString &name : kVisibleBoxes)
            QVERIFY2(!box(dlg, name)->isChecked(), qPrintable(name));
        // The stored extract flag also reaches the main window's options.
        QVERIFY(!m_main->options().showExtractedFolder);

        // Leave the key holding no values at all.
        for (const QString &name : createdProgramKey().valueNames())
            createdProgramKey().deleteValue(name);
        dlg->loadSettingsState();

        for (const QString &name : kVisibleBoxes)
            QVERIFY2(box(dlg, name)->isChecked(), qPrintable(name));
        // The key still exists but holds no values.
        QVERIFY(programKey());
        QCOMPARE(sortedValueNames(), QStringList());
        // Reloading pushes the now unset extract flag to the main window.
        QVERIFY(m_main->options().showExtractedFolder);
    }

    void clickStoresPresenceFlag_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("valueName");
        QTest::newRow("Show archive comment") << "chkShowComment" << settings::HideCommentWindow;
        QTest::newRow("Load archive profiles")
            << "chkLoadAddProfile" << settings::DoNotLoadAddProfileOnStart;
        QTest::newRow("left explorer") << "chkShowExplorer" << settings::DoNotShowExplorer;
        QTest::newRow("drop-down list")
            << "chkRarStyleDirCheckBox" << settings::DirComboBoxRarStyle;
        QTest::newRow("explorer after extract")
            << "chkShowExtractFolderInExplorer" << settings::ShowExtractedInExplorer;
        QTest::newRow("hidden: file information") << "chkHideInform" << settings::ShowInfo;
        QTest::newRow("hidden: information after drop")
            << "chkShowInfoAfterDrop" << settings::NotShowInfoAfterDrop;
    }
    void clickStoresPresenceFlag()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, valueName);
        SettingsDialog *dlg = start();
        // With a fresh key the flag is absent, so its box starts checked.
        const QMap<QString, RegValue> before = programValues();
        QVERIFY(!before.contains(valueName));
        QCheckBox *b = box(dlg, boxName);
        QVERIFY(b->isChecked());

        b->click();
        QVERIFY(!b->isChecked());
        auto key = programKey();
        // Unchecking writes an empty string value. The compare with the snapshot shows nothing
        // else changed.
        QCOMPARE(key->value(valueName), std::optional<RegValue>(RegValue{RegType::String, {}, 0}));
        QMap<QString, RegValue> expected = before;
        expected.insert(valueName, RegValue{RegType::String, {}, 0});
        QCOMPARE(programValues(), expected);

        b->click();
        QVERIFY(b->isChecked());
        // Checking again deletes the value, restoring exactly the earlier set.
        QCOMPARE(programValues(), before);
    }

    void loadWithoutKeyStoresNothingAndOkCreatesIt()
    {
        SettingsDialog *dlg = start();
        // The key is removed after the dialog has loaded.
        QVERIFY(platform::deleteRegistryKey(Hive::CurrentUser, kProgramKey, true));
        QCheckBox *comment = box(dlg, QStringLiteral("chkShowComment"));
        QCheckBox *hideInform = box(dlg, QStringLiteral("chkHideInform"));
        comment->click();
        hideInform->click();
        // Clicks while the key is missing create no key.
        QVERIFY(!programKey());

        dlg->loadSettingsState();
        QVERIFY(!programKey());
        // With no key, reloading keeps the visible box as the user left it, while the hidden box
        // is checked again.
        QVERIFY(!comment->isChecked()); // left as it was
        QVERIFY(hideInform->isChecked());

        dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"))->setCurrentIndex(0);
        pressOk(dlg);
        auto key = programKey();
        QVERIFY(key);
        // OK creates the key. Entry 0 stores the plain style's text, and the earlier unchecked
        // comment box now writes its flag. These two are the only values.
        QCOMPARE(key->readString(settings::SkinName),
                 std::optional<QString>(QStringLiteral("Standart Windows style")));
        // The option cleared while nothing could be stored is not lost.
        QCOMPARE(key->readString(settings::HideCommentWindow), std::optional<QString>(QString()));
        QCOMPARE(sortedValueNames(),
                 (QStringList{settings::HideCommentWindow, settings::SkinName}));
    }

    void folderTreeFollowsOk_data()
    {
        QTest::addColumn<bool>("shownAtStart");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("shownAfter");
        // The tree is shown after OK exactly when shownAtStart differs from whether the toggles
        // are odd; closing without OK keeps the start state.
        QTest::newRow("hidden, toggled once") << false << 1 << true << true;
        QTest::newRow("hidden, toggled twice") << false << 2 << true << false;
        QTest::newRow("hidden, untouched") << false << 0 << true << false;
        QTest::newRow("shown, toggled once") << true << 1 << true << false;
        QTest::newRow("shown, toggled twice") << true << 2 << true << true;
        QTest::newRow("hidden, toggled once, closed without OK") << false << 1 << false << false;
    }
    void folderTreeFollowsOk()
    {
        QFETCH(bool, shownAtStart);
        QFETCH(int, toggles);
        QFETCH(bool, ok);
        QFETCH(bool, shownAfter);
        QMap<QString, QString> stored;
        // Any content of DoNotShowExplorer counts; present, it starts with the tree shown and the
        // box unchecked.
        if (shownAtStart)
            stored.insert(settings::DoNotShowExplorer, QStringLiteral("any content"));
        SettingsDialog *dlg = start(stored);
        QCOMPARE(m_main->folderTreeVisible(), shownAtStart);
        QCheckBox *explorer = box(dlg, QStringLiteral("chkShowExplorer"));
        QCOMPARE(explorer->isChecked(), !shownAtStart);

        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        for (int i = 0; i < toggles; ++i)
            QTest::mouseClick(explorer, Qt::LeftButton);
        // The flag changes at each click: shownAtStart false with one toggle gives false != true,
        // so the flag is set.
        QCOMPARE(isFlagSet(settings::DoNotShowExplorer), shownAtStart != (toggles % 2 == 1));
        if (ok)
            pressOk(dlg);
        else
            dlg->reject();
        QVERIFY(dlg->isHidden());
        // The tree only moves when OK was pressed.
        QCOMPARE(m_main->folderTreeVisible(), shownAfter);
    }

    void treeLeftAloneWhenBoxUntouched()
    {
        // Another copy stored the option after this one started: the box shows it, but
        // only a change made in this dialog moves the tree.
        SettingsDialog *dlg = start();
        QVERIFY(!m_main->folderTreeVisible());
        createdProgramKey().writeString(settings::DoNotShowExplorer, QString());
        dlg->loadSettingsState();
        QCheckBox *explorer = box(dlg, QStringLiteral("chkShowExplorer"));
        QVERIFY(!explorer->isChecked());
        dlg->show();
        pressOk(dlg);
        QVERIFY(!m_main->folderTreeVisible());

        dlg->show();
        explorer->click();
        explorer->click();
        pressOk(dlg);
        QVERIFY(!m_main->folderTreeVisible());
    }

    void okSetsDropDownStyle_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("closed without OK") << false;
    }
    void okSetsDropDownStyle()
    {
        QFETCH(bool, ok);
        SettingsDialog *dlg = start();
        // With a fresh key the drop-down list is shown.
        QVERIFY(m_main->dropDownListShown());
        QCheckBox *dropDown = box(dlg, QStringLiteral("chkRarStyleDirCheckBox"));
        dlg->show();
        dropDown->click();
        QVERIFY(m_main->dropDownListShown()); // not before OK
        // The click stores its flag at once, even though the list waits for OK.
        QVERIFY(isFlagSet(settings::DirComboBoxRarStyle));
        if (ok)
            pressOk(dlg);
        else
            dlg->reject();
        // After OK the list is hidden. After closing without OK it stays shown, though the flag
        // remains stored.
        QCOMPARE(m_main->dropDownListShown(), !ok);

        // And back on.
        dlg->show();
        dropDown->click();
        pressOk(dlg);
        QVERIFY(m_main->dropDownListShown());
    }

    void extractFolderClickUpdatesMainWindowAtOnce()
    {
        // The extract flag is stored before start, so the option starts off.
        SettingsDialog *dlg = start({{settings::ShowExtractedInExplorer, QString()}});
        QVERIFY(!m_main->options().showExtractedFolder);
        QCheckBox *extract = box(dlg, QStringLiteral("chkShowExtractFolderInExplorer"));
        QVERIFY(!extract->isChecked());
        extract->click();
        // Unlike the tree and the drop-down, this option reaches the main window at each click.
        QVERIFY(m_main->options().showExtractedFolder);
        QVERIFY(!isFlagSet(settings::ShowExtractedInExplorer));
        extract->click();
        QVERIFY(!m_main->options().showExtractedFolder);
        QVERIFY(isFlagSet(settings::ShowExtractedInExplorer));
    }

    void styleListOffersEverySkin()
    {
        SettingsDialog *dlg = start();
        auto *styles = dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"));
        QStringList entries;
        for (int i = 0; i < styles->count(); ++i)
            entries << styles->itemText(i);
        // Entry 0 is the plain style, followed by the built-in skins in order; with nothing
        // stored, entry 0 is selected.
        QCOMPARE(entries,
                 QStringList{QStringLiteral("Standart Windows style")} + builtInSkinNames());
        QCOMPARE(styles->currentIndex(), 0);

        const QStringList skins = builtInSkinNames();
        QVERIFY(skins.size() >= 2);
        QVERIFY(applySkin(skins.at(1)));
        dlg->loadSettingsState();
        // Skin 1 sits at entry 2 because entry 0 is the plain style.
        QCOMPARE(styles->currentIndex(), 2);
        QCOMPARE(styles->currentText(), skins.at(1));
    }

    void okAppliesAndStoresStyle_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("active");
        const QStringList skins = builtInSkinNames();
        // Entry 0 stores the plain style's name in the active language and leaves no skin active.
        // Entry n stores and applies skins.at(n - 1), e.g. entry skins.size() gives the last skin.
        QTest::newRow("plain look, english")
            << int(Language::English) << 0 << "Standart Windows style" << QString();
        QTest::newRow("plain look, russian")
            << int(Language::Russian) << 0 << "Не использовать стили" << QString();
        QTest::newRow("named style") << int(Language::English) << 1 << skins.at(0) << skins.at(0);
        QTest::newRow("last named style, russian")
            << int(Language::Russian) << int(skins.size()) << skins.last() << skins.last();
    }
    void okAppliesAndStoresStyle()
    {
        QFETCH(int, language);
        QFETCH(int, entry);
        QFETCH(QString, stored);
        QFETCH(QString, active);
        SettingsDialog *dlg = start();
        // A style other than the chosen one is in use when the dialog opens.
        const QStringList skins = builtInSkinNames();
        // A different skin is applied first, so OK must change it: skins.at(0) when the target is
        // skins.at(1), else skins.at(1).
        QVERIFY(applySkin(active == skins.at(1) ? skins.at(0) : skins.at(1)));
        LanguageDispatcher::instance().setActiveLanguage(Language(language));
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        dlg->loadSettingsState();

        auto *styles = dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"));
        styles->setCurrentIndex(entry);
        pressOk(dlg);
        QCOMPARE(activeSkinName(), active);
        QCOMPARE(programKey()->readString(settings::SkinName), std::optional<QString>(stored));
    }

    void languageSwitchRenamesPlainEntry()
    {
        SettingsDialog *dlg = start();
        auto *styles = dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"));
        styles->setCurrentIndex(2);
        LanguageDispatcher::instance().setActiveLanguage(Language::Russian);
        // Only entry 0's text is translated, and the selection stays on entry 2.
        QCOMPARE(styles->itemText(0), QStringLiteral("Не использовать стили"));
        QCOMPARE(styles->currentIndex(), 2);
        LanguageDispatcher::instance().setActiveLanguage(Language::English);
        QCOMPARE(styles->itemText(0), QStringLiteral("Standart Windows style"));
    }

    void okWithoutSelectionKeepsStoredStyle()
    {
        SettingsDialog *dlg = start({{settings::SkinName, QStringLiteral("Sepia Classic")}});
        auto *styles = dlg->findChild<QComboBox *>(QStringLiteral("cbStyles"));
        // Index -1 means no entry is selected; OK must then keep both the active and the stored
        // style.
        styles->setCurrentIndex(-1);
        const QString before = activeSkinName();
        pressOk(dlg);
        QCOMPARE(activeSkinName(), before);
        QCOMPARE(programKey()->readString(settings::SkinName),
                 std::optional<QString>(QStringLiteral("Sepia Classic")));
    }

    void loadRemovesShowInfoOnly()
    {
        SettingsDialog *dlg = start();
        QCheckBox *hideInform = box(dlg, QStringLiteral("chkHideInform"));
        QVERIFY(hideInform->isChecked());

        RegistryKey key = createdProgramKey();
        key.writeString(settings::ShowInfo, QString());
        key.writeString(settings::HideCommentWindow, QString());
        key.writeString(settings::DoNotShowExplorer, QStringLiteral("kept content"));
        key.writeDword(settings::Language, 2);
        key.writeString(QStringLiteral("Unrelated"), QStringLiteral("x"), RegType::ExpandString);
        // Expected after reload: every value written above except ShowInfo, including the DWORD
        // and the expand-string value.
        QMap<QString, RegValue> expected = programValues();
        expected.remove(settings::ShowInfo);

        dlg->loadSettingsState();
        // With ShowInfo removed, the hidden box stays checked.
        QVERIFY(hideInform->isChecked());
        QVERIFY(!box(dlg, QStringLiteral("chkShowComment"))->isChecked());
        QVERIFY(!box(dlg, QStringLiteral("chkShowExplorer"))->isChecked());
        QCOMPARE(programValues(), expected);
    }

    void activationReloads()
    {
        SettingsDialog *dlg = start();
        m_main->show();
        QTRY_VERIFY(m_main->isActiveWindow());
        dlg->show();
        dlg->activateWindow();
        QTRY_VERIFY(dlg->isActiveWindow());
        QCheckBox *comment = box(dlg, QStringLiteral("chkShowComment"));
        QVERIFY(comment->isChecked());

        m_main->activateWindow();
        QTRY_VERIFY(m_main->isActiveWindow());
        // Written while the main window is active; the box does not change until the dialog is
        // activated again.
        createdProgramKey().writeString(settings::HideCommentWindow, QString());
        createdProgramKey().writeString(settings::ShowInfo, QString());
        QVERIFY(comment->isChecked());

        dlg->activateWindow();
        QTRY_VERIFY(dlg->isActiveWindow());
        // Activating the dialog reloads it, which unchecks the box and removes ShowInfo as
        // loadSettingsState does.
        QVERIFY(!comment->isChecked());
        QVERIFY(!isFlagSet(settings::ShowInfo));
    }

    void extensionManagerButtonRunsMainAction()
    {
        SettingsDialog *dlg = start();
        // The action name is used exactly as the main window registers it.
        QAction *action = m_main->action(QStringLiteral("ExtentionsManager"));
        QVERIFY(action);
        auto *button = dlg->findChild<QPushButton *>(QStringLiteral("btnExtManager"));
        QCOMPARE(button->text(), action->text());
        QSignalSpy triggered(action, &QAction::triggered);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        // The action opens the file extension manager over the settings; the user closes it.
        QString managerShown;
        QTimer closer;
        closer.setInterval(10);
        // Every 10 ms, any modal dialog other than the settings dialog is recorded and rejected.
        // The timer is stopped as soon as the click returns, so the manager must be closed while
        // the click is still being handled.
        connect(&closer, &QTimer::timeout, this, [&] {
            auto *manager = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!manager || manager == dlg)
                return;
            managerShown = manager->objectName();
            manager->reject();
        });
        closer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        closer.stop();
        // The button triggers the main window's action exactly once.
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(managerShown, QStringLiteral("Form_RegisterFiles"));
        QVERIFY(dlg->isVisible()); // the dialog stays open

        LanguageDispatcher::instance().setActiveLanguage(Language::Russian);
        // Qt delivers the language change to the forms through the event queue.
        QTRY_VERIFY(action->text() != QStringLiteral("File extension manager"));
        // Button text and accessible name follow the action's translated text.
        QCOMPARE(button->text(), action->text());
        QCOMPARE(button->accessibleName(), action->text());

        action->setEnabled(false);
        // Disabling the action disables the button too.
        QVERIFY(!button->isEnabled());
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
