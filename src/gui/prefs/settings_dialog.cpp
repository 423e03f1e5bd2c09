/*
 * Builds the settings dialog: the style list, the option check boxes, the virus scan key and
 * protocol fields, and the extension manager button. One table, kOptions, drives creating,
 * placing, translating, loading and storing the check boxes. Each box is tied to a registry value
 * under the program key, and a checked box stands for that value being absent. A box writes its
 * value as soon as it toggles, while the style, key and protocol are stored only by OK. Every
 * activation rereads all of them through loadSettingsState, and the protocol box follows the key
 * field until the user picks a protocol.
 */
#include "gui/prefs/settings_dialog.h"

#include "core/platform/registry.h"
#include "core/settings/language_dispatcher.h"
#include "core/settings/settings.h"
#include "core/settings/strings.h"
#include "core/settings/style_choice.h"
#include "core/vscan/service_config.h"
#include "gui/app/operation_context.h"
#include "gui/app/skins.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bc {

using platform::Hive;
using platform::RegistryKey;

namespace {

// One option: its box, the presence flag that stores it and the box's caption.
struct OptionBox
{
    // Pointer to the SettingsDialog member that holds this box, so one loop can create, place,
    // translate and read every box.
    QCheckBox *SettingsDialog::*box;
    const char *objectName;
    // The registry value name; a checked box means this value is absent.
    const QString *valueName;
    const char *text;
    // Hidden boxes are still created, loaded and stored, but they are placed after the visible
    // ones and never shown.
    bool hidden;
};

// The order of the table is the order of the visible boxes in the layout.
const OptionBox kOptions[] = {
    {&SettingsDialog::chkShowComment, "chkShowComment", &settings::HideCommentWindow,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Show archive comment"), false},
    {&SettingsDialog::chkLoadAddProfile, "chkLoadAddProfile", &settings::DoNotLoadAddProfileOnStart,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Load archive profiles"), false},
    {&SettingsDialog::chkShowExplorer, "chkShowExplorer", &settings::DoNotShowExplorer,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Don`t show left explorer"), false},
    {&SettingsDialog::chkRarStyleDirCheckBox, "chkRarStyleDirCheckBox",
     &settings::DirComboBoxRarStyle, QT_TRANSLATE_NOOP("bc::SettingsDialog", "Show dropdown list"),
     false},
    {&SettingsDialog::chkShowExtractFolderInExplorer, "chkShowExtractFolderInExplorer",
     &settings::ShowExtractedInExplorer,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Show files in explorer after extract"), false},
    {&SettingsDialog::chkHideInform, "chkHideInform", &settings::ShowInfo,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Don`t show file information"), true},
    {&SettingsDialog::chkShowInfoAfterDrop, "chkShowInfoAfterDrop", &settings::NotShowInfoAfterDrop,
     QT_TRANSLATE_NOOP("bc::SettingsDialog", "Show file information"), true},
};

constexpr int kStyleListWidth = 218;
constexpr int kWideButtonWidth = 307;

// Drops trailing colons for accessible names; for example, "Form style:" becomes "Form style".
QString withoutColon(QString text)
{
    while (text.endsWith(u':'))
        text.chop(1);
    return text;
}

} // namespace

SettingsDialog::SettingsDialog(QAction *extensionManager, QWidget *parent)
    : QDialog(parent), m_extManager(extensionManager)
{
    setObjectName(QStringLiteral("frmSettings"));
    buildLayout();
    bindExtensionManager();
    retranslateUi();
    // The plain-look entry follows the program-wide texts, which are reloaded only
    // after the translator has been switched.
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &SettingsDialog::updatePlainStyleEntry);
    loadSettingsState();
}

void SettingsDialog::buildLayout()
{
    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    cbStyles = new QComboBox(this);
    cbStyles->setObjectName(QStringLiteral("cbStyles"));
    cbStyles->setMinimumWidth(kStyleListWidth);
    sLabel1->setBuddy(cbStyles);

    for (const OptionBox &o : kOptions) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QLatin1String(o.objectName));
        // Before anything is read, every value counts as missing.
        box->setChecked(true);
        this->*o.box = box;
        // The name is copied so that the lambda owns it instead of pointing into the table.
        const QString valueName = *o.valueName;
        // Loading runs these too; it stores the state just read, so nothing changes.
        connect(box, &QCheckBox::toggled, this,
                [valueName](bool checked) { writeFlag(valueName, checked); });
    }

    btnExtManager = new QPushButton(this);
    btnExtManager->setObjectName(QStringLiteral("btnExtManager"));
    btnExtManager->setAutoDefault(false);
    btnExtManager->setMinimumWidth(kWideButtonWidth);
    sBitBtn1 = new QPushButton(this);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setMinimumSize(75, 25);
    sBitBtn1->setDefault(true);
    connect(sBitBtn1, &QPushButton::clicked, this, &SettingsDialog::sBitBtn1Click);

    lblApiKey = new QLabel(this);
    lblApiKey->setObjectName(QStringLiteral("lblApiKey"));
    edApiKey = new QLineEdit(this);
    edApiKey->setObjectName(QStringLiteral("edApiKey"));
    // A secret: shown only while it is being typed.
    edApiKey->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    lblApiKey->setBuddy(edApiKey);
    lblApiKeyHint = new QLabel(this);
    lblApiKeyHint->setObjectName(QStringLiteral("lblApiKeyHint"));
    lblApiKeyHint->setWordWrap(true);
    lblApiKeyHint->hide();
    // The hint shown by a failed OK goes away as soon as the key is edited again.
    connect(edApiKey, &QLineEdit::textEdited, lblApiKeyHint, &QWidget::hide);
    lblVScanProtocol = new QLabel(this);
    lblVScanProtocol->setObjectName(QStringLiteral("lblVScanProtocol"));
    cbVScanProtocol = new QComboBox(this);
    cbVScanProtocol->setObjectName(QStringLiteral("cbVScanProtocol"));
    // Each entry's data is a protocol name, which followKeyWithProtocol finds with findData and
    // storeProtocolChoice turns back into a protocol. The visible texts are set in retranslateUi.
    cbVScanProtocol->addItem(QString(), vscan::protocolName(vscan::ServiceProtocol::ApiV3));
    cbVScanProtocol->addItem(QString(), vscan::protocolName(vscan::ServiceProtocol::ApiV2AndSite));
    lblVScanProtocol->setBuddy(cbVScanProtocol);
    // activated fires only on a user's pick, not on setCurrentIndex, so automatic following never
    // marks the protocol as chosen.
    connect(cbVScanProtocol, &QComboBox::activated, this, [this] { m_protocolChosen = true; });
    // Each typed change redoes the default protocol, unless the user has already picked one.
    connect(edApiKey, &QLineEdit::textEdited, this, &SettingsDialog::followKeyWithProtocol);

    auto *styleRow = new QHBoxLayout;
    styleRow->addWidget(sLabel1);
    styleRow->addWidget(cbStyles, 1);

    auto *root = new QVBoxLayout(this);
    root->setSpacing(12);
    root->addLayout(styleRow);
    root->addSpacing(8);
    for (const OptionBox &o : kOptions) {
        if (!o.hidden)
            root->addWidget(this->*o.box);
    }
    root->addSpacing(4);
    root->addWidget(lblApiKey);
    root->addWidget(edApiKey);
    root->addWidget(lblApiKeyHint);
    // Stacked like the key: side by side they would widen the dialog.
    root->addWidget(lblVScanProtocol);
    root->addWidget(cbVScanProtocol);
    root->addSpacing(4);
    root->addWidget(btnExtManager);
    root->addSpacing(8);
    root->addWidget(sBitBtn1, 0, Qt::AlignHCenter);
    // Kept as option holders only; the user never sees them.
    for (const OptionBox &o : kOptions) {
        if (o.hidden) {
            root->addWidget(this->*o.box);
            (this->*o.box)->hide();
        }
    }
    // The dialog takes the size of its layout and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::bindExtensionManager()
{
    QAction *action = m_extManager;
    if (!action) {
        btnExtManager->setEnabled(false);
        return;
    }
    // Copies the action's text, tooltip and enabled state onto the button, now and on every change
    // of the action.
    auto follow = [this, action] {
        btnExtManager->setText(action->text());
        btnExtManager->setAccessibleName(action->text());
        btnExtManager->setToolTip(action->toolTip());
        btnExtManager->setEnabled(action->isEnabled());
    };
    follow();
    // With the button as context, this connection ends when the button is destroyed.
    connect(action, &QAction::changed, btnExtManager, follow);
    connect(btnExtManager, &QPushButton::clicked, action, &QAction::trigger);
}

void SettingsDialog::retranslateUi()
{
    setWindowTitle(tr("Settings"));
    setAccessibleName(windowTitle());
    sLabel1->setText(tr("Form style:"));
    sLabel1->setAccessibleName(withoutColon(sLabel1->text()));
    cbStyles->setAccessibleName(withoutColon(sLabel1->text()));
    for (const OptionBox &o : kOptions) {
        QCheckBox *box = this->*o.box;
        box->setText(tr(o.text));
        box->setAccessibleName(box->text());
    }
    // With an action, follow supplies the caption; only without one does the button need a
    // translated text of its own.
    if (!m_extManager) {
        btnExtManager->setText(tr("File extension manager"));
        btnExtManager->setAccessibleName(btnExtManager->text());
    }
    lblApiKey->setText(tr("Virus scan API key (empty: the built-in key):"));
    lblApiKey->setAccessibleName(withoutColon(lblApiKey->text()));
    edApiKey->setAccessibleName(tr("Virus scan API key"));
    lblApiKeyHint->setText(tr("The key is 64 hexadecimal digits."));
    lblApiKeyHint->setAccessibleName(lblApiKeyHint->text());
    lblVScanProtocol->setText(tr("Service protocol:"));
    lblVScanProtocol->setAccessibleName(withoutColon(lblVScanProtocol->text()));
    cbVScanProtocol->setAccessibleName(withoutColon(lblVScanProtocol->text()));
    cbVScanProtocol->setItemText(0, tr("API v3"));
    cbVScanProtocol->setItemText(1, tr("as specified (API v2 and web pages)"));
    sBitBtn1->setText(tr("OK"));
    sBitBtn1->setAccessibleName(sBitBtn1->text());
    updatePlainStyleEntry();
}

void SettingsDialog::updatePlainStyleEntry()
{
    // In the constructor this runs before the list is filled, so there is no entry 0 yet and
    // nothing is set.
    if (cbStyles->count() > 0)
        cbStyles->setItemText(0, strings().strDoNotUseStylesString);
}

void SettingsDialog::loadSettingsState()
{
    const QStringList skins = builtInSkinNames();
    cbStyles->clear();
    // Entry 0 is the plain look, so the skin at position k of the list is entry k + 1.
    cbStyles->addItem(strings().strDoNotUseStylesString);
    cbStyles->addItems(skins);
    cbStyles->setCurrentIndex(styleEntryIndex(skins, activeSkinName()));

    // Without the key the boxes keep what they show and nothing is written.
    if (auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey)) {
        // The toggled handlers fire only for boxes whose state actually changes here.
        for (const OptionBox &o : kOptions)
            (this->*o.box)->setChecked(!key->valueExists(*o.valueName));
    }
    // The information window after add and extract always stays hidden.
    chkHideInform->setChecked(true);
    // Activation reloads too: a key being typed is not overwritten then.
    if (!edApiKey->isModified())
        edApiKey->setText(vscan::storedApiKey());
    // Resets the protocol box to the stored or default protocol, unless the user has picked one.
    followKeyWithProtocol();
}

void SettingsDialog::followKeyWithProtocol()
{
    if (m_protocolChosen)
        return;
    // Only a well-formed key counts here, so a half-typed key keeps the default used when there is
    // no own key.
    const bool ownKey = vscan::isValidApiKey(edApiKey->text().trimmed());
    const vscan::ServiceProtocol protocol =
        vscan::storedProtocol().value_or(vscan::defaultProtocol(ownKey));
    cbVScanProtocol->setCurrentIndex(cbVScanProtocol->findData(vscan::protocolName(protocol)));
}

void SettingsDialog::storeProtocolChoice()
{
    const std::optional<vscan::ServiceProtocol> chosen =
        vscan::protocolFromName(cbVScanProtocol->currentData().toString());
    // OK calls this only after apiKeyFieldValid has passed, so a non-empty key here is a valid
    // one.
    const bool ownKey = !edApiKey->text().trimmed().isEmpty();
    // A choice equal to the default is not stored, so the default keeps following the
    // key: entering a key later still turns API v3 on.
    if (chosen && *chosen != vscan::defaultProtocol(ownKey))
        vscan::storeProtocol(chosen);
    else
        vscan::storeProtocol(std::nullopt);
    // After OK, the protocol box follows the key field again.
    m_protocolChosen = false;
}

void SettingsDialog::changeEvent(QEvent *event)
{
    // Rereading on every activation picks up option changes that were made while the dialog was
    // inactive.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        loadSettingsState();
    QDialog::changeEvent(event);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // Remembered so that OK signals a tree change only when the box differs from its state at show
    // time.
    InputShowExplorerState = chkShowExplorer->isChecked();
    QDialog::showEvent(event);
}

ProgramOptions SettingsDialog::options() const
{
    ProgramOptions options;
    // loadSettingsState forces this box checked, so hideInformation reads true.
    options.hideInformation = chkHideInform->isChecked();
    options.showExtractedFolder = chkShowExtractFolderInExplorer->isChecked();
    options.loadAddProfileOnStart = chkLoadAddProfile->isChecked();
    options.showInformationAfterDrop = chkShowInfoAfterDrop->isChecked();
    options.showComment = chkShowComment->isChecked();
    return options;
}

void SettingsDialog::storeEveryOption()
{
    // Used when the program key has just been created, to store the current state of every box at
    // once.
    for (const OptionBox &o : kOptions)
        writeFlag(*o.valueName, (this->*o.box)->isChecked());
}

bool SettingsDialog::apiKeyFieldValid()
{
    const QString key = edApiKey->text().trimmed();
    // An empty field is accepted, because the built-in key then serves.
    if (key.isEmpty() || vscan::isValidApiKey(key))
        return true;
    lblApiKeyHint->show();
    edApiKey->setFocus();
    return false;
}

void SettingsDialog::sBitBtn1Click()
{
    if (!apiKeyFieldValid())
        return;
    // Entry 0 is the plain look and applies an empty skin name; -1 (nothing selected) applies
    // nothing.
    const int entry = cbStyles->currentIndex();
    if (entry == 0)
        applySkin(QString());
    else if (entry > 0)
        applySkin(cbStyles->itemText(entry));

    // This is checked before create, because create leaves the key existing either way.
    const bool keyExisted = RegistryKey::open(Hive::CurrentUser, kProgramKey).has_value();
    if (auto key = RegistryKey::create(Hive::CurrentUser, kProgramKey)) {
        // With nothing selected the style in use is not one of ours: keep its stored name
        // rather than replace it with an empty one.
        if (entry >= 0)
            key->writeString(settings::SkinName, cbStyles->itemText(entry));
        // The clicks made while the key was missing could not be stored.
        if (!keyExisted)
            storeEveryOption();
    }

    // The box means "don't show", so the tree is shown when the box is unchecked.
    if (chkShowExplorer->isChecked() != InputShowExplorerState)
        emit folderTreeShownChanged(!chkShowExplorer->isChecked());
    emit dropDownListShownChanged(chkRarStyleDirCheckBox->isChecked());
    vscan::storeApiKey(edApiKey->text());
    // Clearing the modified flag lets the next activation reload the field from the stored key.
    edApiKey->setModified(false);
    storeProtocolChoice();
    accept();
}

} // namespace bc
