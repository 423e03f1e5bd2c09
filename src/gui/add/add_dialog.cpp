/*
 * Implements the Add to archive dialog. It builds its widgets and layout in code and fills the
 * mode, compression and encryption lists from translatable tables, which are translated again on
 * each language change. Callers prepare it in one of two ways. For a new archive they use
 * askForNewArchive or presetFromCommandLine. For adding into an existing archive they use
 * presetAddIntoArchive, which locks the name, type and password fields until done(). The archive
 * type list depends on the selected rows and is rebuilt on each show. When the user picks a type,
 * the archive is renamed and the option switch runs: the widgets are read into m_options, the
 * type's rules are applied and the result is shown again. Profiles save list indexes and checkbox
 * states to the favorites file and restore them.
 */
#include "gui/add/add_dialog.h"

#include "core/browse/archive_kinds.h"
#include "core/commandline/start_request.h"
#include "core/engine/add/add_archive_names.h"
#include "core/engine/questions.h"
#include "gui/add/add_profile.h"
#include "gui/app/operation_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace bc {

namespace {

// "Standard" in the encryption list.
constexpr int kStandardEncryptionIndex = 2;

// The list entries, in list order; the index is what the engines receive. "Best" and "Fast"
// stand in two lists with different translations, hence the disambiguation.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// QT_TRANSLATE_NOOP3 expands to a {text, disambiguation} pair, which fills this struct. The
// strings are only marked for extraction and are translated later by AddDialog::tr.
struct ListText
{
    const char *text;
    const char *disambiguation;
};
constexpr ListText kAddTypes[] = {
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Add and replace", "mode"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Add and update", "mode"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Update", "mode"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Sync", "mode"),
};
constexpr ListText kCompressions[] = {
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Fastest", "compression"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Fast", "compression"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Normal", "compression"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Good", "compression"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Best", "compression"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Crazy", "compression"),
};
constexpr ListText kEncryptions[] = {
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Best", "encryption"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Strong", "encryption"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Standard", "encryption"),
    QT_TRANSLATE_NOOP3("bc::AddDialog", "Fast", "encryption"),
};

// current is a position in the table. The same position is the combo index the engines receive.
template <size_t N> void fillList(QComboBox *box, const ListText (&texts)[N], int current)
{
    for (const ListText &t : texts)
        box->addItem(AddDialog::tr(t.text, t.disambiguation));
    box->setCurrentIndex(current);
}

template <size_t N> void retranslateList(QComboBox *box, const ListText (&texts)[N])
{
    // Texts are replaced in place by position, up to the shorter of the table and the list.
    for (int i = 0; i < int(N) && i < box->count(); ++i)
        box->setItemText(i, AddDialog::tr(texts[i].text, texts[i].disambiguation));
}

} // namespace

AddDialog::AddDialog(const OperationContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAdd"));
    // buildLayout must run first, because retranslateUi and refreshTypeList use the widgets it
    // creates.
    buildLayout();
    retranslateUi();
    refreshTypeList();
    cbArchType->setCurrentIndex(0);
    previousTypeIndex = 0;
    // previousTypeText holds the type the archive name was made for. archiveTypeChosen passes it
    // to archiveNameForTypeChange along with the new type.
    previousTypeText = cbArchType->currentText();
}

AddDialog::~AddDialog() = default;

void AddDialog::buildLayout()
{
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    lblArchName = new QLabel(this);
    edArchName = new QLineEdit(this);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    lblArchType = new QLabel(this);
    cbArchType = new QComboBox(this);
    lblAddType = new QLabel(this);
    cbAddType = new QComboBox(this);
    lblCompression = new QLabel(this);
    cbCompression = new QComboBox(this);
    lblPassword = new QLabel(this);
    edPassword = new QLineEdit(this);
    lblPassword2 = new QLabel(this);
    edPassword2 = new QLineEdit(this);
    chkPasswordShow = new QCheckBox(this);
    chkFileNameEncryption = new QCheckBox(this);
    lblEncryption = new QLabel(this);
    cbEncryption = new QComboBox(this);
    lblZipEncryption = new QLabel(this);
    pnlProfile = new QFrame(this);
    lblProfile = new QLabel(pnlProfile);
    btnLoadProfile = new QPushButton(pnlProfile);
    btnSaveProfile = new QPushButton(pnlProfile);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    // Gives every widget its object name, so each one can be found by name.
    for (auto [w, name] : std::initializer_list<std::pair<QWidget *, const char *>>{
             {lblArchName, "lblArchName"},
             {edArchName, "edArchName"},
             {btnBrowse, "btnBrowse"},
             {lblArchType, "lblArchType"},
             {cbArchType, "cbArchType"},
             {lblAddType, "lblAddType"},
             {cbAddType, "cbAddType"},
             {lblCompression, "lblCompression"},
             {cbCompression, "cbCompression"},
             {lblPassword, "lblPassword"},
             {edPassword, "edPassword"},
             {lblPassword2, "lblPassword2"},
             {edPassword2, "edPassword2"},
             {chkPasswordShow, "chkPasswordShow"},
             {chkFileNameEncryption, "chkFileNameEncryption"},
             {lblEncryption, "lblEncryption"},
             {cbEncryption, "cbEncryption"},
             {lblZipEncryption, "lblZipEncryption"},
             {pnlProfile, "pnlProfile"},
             {lblProfile, "lblProfile"},
             {btnLoadProfile, "btnLoadProfile"},
             {btnSaveProfile, "btnSaveProfile"},
             {btnOK, "btnOK"},
             {btnCancel, "btnCancel"}})
        named(w, name);

    // Each buddy ties a label to its field, so a shortcut in the label's text moves the focus to
    // that field.
    lblArchName->setBuddy(edArchName);
    lblArchType->setBuddy(cbArchType);
    lblAddType->setBuddy(cbAddType);
    lblCompression->setBuddy(cbCompression);
    lblPassword->setBuddy(edPassword);
    lblPassword2->setBuddy(edPassword2);
    lblEncryption->setBuddy(cbEncryption);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword2->setEchoMode(QLineEdit::Password);
    lblZipEncryption->setWordWrap(true);
    // The starting selections. The encryption list starts at the "Standard" entry, the same entry
    // askForNewArchive restores.
    fillList(cbAddType, kAddTypes, 0);
    fillList(cbCompression, kCompressions, AddOptionValues::kCompressionBest);
    fillList(cbEncryption, kEncryptions, AddOptionValues::kEncryptionStandard);
    btnOK->setDefault(true);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edArchName, 1);
    nameRow->addWidget(btnBrowse);

    auto *grid = new QGridLayout;
    grid->addWidget(lblArchType, 0, 0);
    grid->addWidget(cbArchType, 1, 0);
    grid->addWidget(lblAddType, 2, 0);
    grid->addWidget(cbAddType, 3, 0);
    grid->addWidget(lblCompression, 4, 0);
    grid->addWidget(cbCompression, 5, 0);
    grid->addWidget(lblPassword, 0, 1);
    grid->addWidget(edPassword, 0, 2);
    grid->addWidget(lblPassword2, 1, 1, 2, 1);
    grid->addWidget(edPassword2, 1, 2, 2, 1);
    grid->addWidget(chkPasswordShow, 3, 1, 1, 2);
    grid->addWidget(chkFileNameEncryption, 4, 1, 1, 2);
    grid->addWidget(lblEncryption, 5, 1);
    grid->addWidget(cbEncryption, 5, 2);
    grid->addWidget(lblZipEncryption, 6, 1, 1, 2);

    auto *profileRow = new QHBoxLayout(pnlProfile);
    profileRow->addWidget(lblProfile);
    profileRow->addWidget(btnLoadProfile);
    profileRow->addWidget(btnSaveProfile);
    pnlProfile->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pnlProfile);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(lblArchName);
    main->addLayout(nameRow);
    main->addLayout(grid);
    main->addLayout(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { browseForArchive(); });
    // activated fires only when the user picks a type, so renaming and option switching happen
    // only then. currentIndexChanged also fires when the code changes the type, so the Zip hint
    // follows every change.
    connect(cbArchType, &QComboBox::activated, this, [this] { archiveTypeChosen(); });
    connect(cbArchType, &QComboBox::currentIndexChanged, this, [this] { showCipherHint(); });
    connect(chkPasswordShow, &QCheckBox::clicked, this, [this] { passwordShowToggled(); });
    connect(chkFileNameEncryption, &QCheckBox::clicked, this, [this] { passwordShowToggled(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { confirmAdd(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLoadProfile, &QPushButton::clicked, this, [this] { loadSavedProfile(); });
    connect(btnSaveProfile, &QPushButton::clicked, this, [this] { saveProfile(); });
}

void AddDialog::retranslateUi()
{
    setWindowTitle(tr("Add to archive"));
    lblArchName->setText(tr("Archive"));
    lblArchType->setText(tr("Archive format:"));
    lblAddType->setText(tr("Mode"));
    lblCompression->setText(tr("Compression:"));
    lblPassword->setText(tr("Password:"));
    lblPassword2->setText(tr("Retype\npassword:"));
    chkPasswordShow->setText(tr("Show password"));
    chkFileNameEncryption->setText(tr("Encrypt filenames"));
    lblEncryption->setText(tr("Encryption:"));
    lblZipEncryption->setText(tr("Zip archives are encrypted with AES-256."));
    lblProfile->setText(tr("Default\nsettings"));
    btnLoadProfile->setText(tr("Load"));
    btnSaveProfile->setText(tr("Save"));
    btnOK->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
    retranslateList(cbAddType, kAddTypes);
    retranslateList(cbCompression, kCompressions);
    retranslateList(cbEncryption, kEncryptions);
    // An off list shows no text; setItemText does not change the selection.

    edArchName->setAccessibleName(tr("Archive"));
    btnBrowse->setAccessibleName(tr("Select archive file"));
    cbArchType->setAccessibleName(tr("Archive format:"));
    cbAddType->setAccessibleName(tr("Mode"));
    cbCompression->setAccessibleName(tr("Compression:"));
    edPassword->setAccessibleName(tr("Password:"));
    // The label text breaks over two lines. The accessible names join the two lines with a space.
    edPassword2->setAccessibleName(tr("Retype\npassword:").replace(u'\n', u' '));
    cbEncryption->setAccessibleName(tr("Encryption:"));
    pnlProfile->setAccessibleName(tr("Default\nsettings").replace(u'\n', u' '));
}

void AddDialog::changeEvent(QEvent *event)
{
    // A language change translates every text again. The selected items stay as they were.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void AddDialog::showEvent(QShowEvent *event)
{
    // The base show runs first, then the type list and options are refreshed for the rows set
    // before showing.
    QDialog::showEvent(event);
    prepareOnActivation();
}

void AddDialog::presetFromCommandLine(const commandline::AddRequest &request)
{
    createsNewArchive = request.newArchive;
    sourceFolder = request.baseFolder;
    sourceRows = request.selection();
    folderInArchive = request.innerFolder;
    listFileArgument = request.listArgument;
    startedFromFileManager = request.openedFromShell;
    refreshTypeList();
    // A negative typeIndex leaves no type selected (-1). Otherwise the full type index from the
    // request is mapped to its position in the list now shown.
    cbArchType->setCurrentIndex(
        request.typeIndex < 0 ? -1 : shownTypeIndex(m_listType, request.typeIndex));
    previousTypeIndex = cbArchType->currentIndex();
    previousTypeText = cbArchType->currentText();
    edArchName->setText(request.archiveName);
}

int AddDialog::askForNewArchive(const QString &folder, OwningList<ViewRow> selection)
{
    createsNewArchive = true;
    sourceFolder = folder;
    sourceRows = std::move(selection);
    folderInArchive.clear();
    listFileArgument.clear();
    proposeArchiveName();
    // Each new-archive request resets encryption to "Standard" (table position 2) and clears both
    // password fields. Other selections carry over from the last use.
    cbEncryption->setCurrentIndex(kStandardEncryptionIndex);
    edPassword->clear();
    edPassword2->clear();
    return exec();
}

int AddDialog::fullArchTypeIndex() const
{
    // Combo positions count only the types shown for these rows. The option switch needs the index
    // in the full type list.
    return fullTypeIndex(m_listType, cbArchType->currentIndex());
}

void AddDialog::prepareOnActivation()
{
    // The saved profile is loaded only on the first show, and only when the loadAddProfileOnStart
    // option is on.
    if (firstActivation) {
        firstActivation = false;
        if (m_context.options().loadAddProfileOnStart)
            loadProfile(false);
    }
    lastSummary = console::OperationSummary();
    lastArchive.clear();
    refreshTypeList();
    // Option rules are applied only for a new archive. When adding into an existing archive, the
    // options keep their preset state.
    if (createsNewArchive)
        applyOptionStates();
}

void AddDialog::refreshTypeList()
{
    // The shown text is remembered so that a rebuilt list keeps the same type by name. Example:
    // with "7z" shown, a new list "arc, 7z, zip" selects position 1. If the new list has no "7z",
    // position 0 is selected.
    const QString shown = cbArchType->currentText();
    m_listType = archiveTypeListFor(sourceRows);
    const QStringList types = archTypeTexts(m_listType);
    // The list is rebuilt only when its texts differ. The blocker stops currentIndexChanged during
    // the rebuild, so showCipherHint is called directly at the end.
    if (itemTexts(cbArchType) != types) {
        const QSignalBlocker block(cbArchType);
        cbArchType->clear();
        cbArchType->addItems(types);
        const int keep = types.indexOf(shown);
        cbArchType->setCurrentIndex(keep >= 0 ? keep : 0);
    }
    previousTypeIndex = cbArchType->currentIndex();
    previousTypeText = cbArchType->currentText();
    showCipherHint();
}

void AddDialog::showCipherHint()
{
    // Zip's usual cipher is the weak ZipCrypto; the user learns that this one is not it.
    lblZipEncryption->setVisible(cbArchType->currentText() == QLatin1String("zip"));
}

void AddDialog::proposeArchiveName()
{
    refreshTypeList();
    edArchName->setText(proposedArchiveName(sourceRows, sourceFolder, archiveNamePrefix,
                                            cbArchType->currentText()));
}

void AddDialog::archiveTypeChosen()
{
    // The first selected row's name, or an empty string when there are no rows or the first row is
    // null.
    const QString first =
        sourceRows.empty() || !sourceRows.front() ? QString() : sourceRows.front()->name;
    edArchName->setText(archiveNameForTypeChange(edArchName->text(), first, previousTypeText,
                                                 cbArchType->currentText()));
    previousTypeIndex = cbArchType->currentIndex();
    previousTypeText = cbArchType->currentText();
    // Runs the option switch for the new type whether the archive is new or not.
    applyOptionStates();
}

void AddDialog::readOptionWidgets()
{
    // Only options marked on are read back. The values of disabled widgets do not overwrite what
    // m_options holds.
    if (m_options.compressionOn)
        m_options.compression = cbCompression->currentIndex();
    if (m_options.encryptionOn)
        m_options.encryption = cbEncryption->currentIndex();
    if (m_options.encryptNamesOn)
        m_options.encryptNames = chkFileNameEncryption->isChecked();
}

void AddDialog::showOptionWidgets()
{
    const bool unlocked = !m_presetLocked;
    // The combos need both the option on and no preset lock. Their labels follow only the option
    // flag, so a locked option still reads as available.
    cbCompression->setCurrentIndex(m_options.compression);
    cbCompression->setEnabled(m_options.compressionOn && unlocked);
    lblCompression->setEnabled(m_options.compressionOn);
    cbEncryption->setCurrentIndex(m_options.encryption);
    cbEncryption->setEnabled(m_options.encryptionOn && unlocked);
    lblEncryption->setEnabled(m_options.encryptionOn);
    chkFileNameEncryption->setChecked(m_options.encryptNames);
    chkFileNameEncryption->setEnabled(m_options.encryptNamesOn && unlocked);
}

void AddDialog::applyOptionStates()
{
    // Reading must come before apply, so the user's choices under the old type reach the switch.
    readOptionWidgets();
    m_optionSwitch.apply(m_options, fullArchTypeIndex());
    showOptionWidgets();
}

void AddDialog::browseForArchive()
{
    const QString startFile = archivePathFromEdit(edArchName->text(), sourceFolder);
    const QString filter =
        tr("All files") + QStringLiteral(" (*);;Arc (*.arc);;7z (*.7z);;zip (*.zip);;rar (*.rar)");
    QString chosen;
    // If chooseArchiveFile is set, it replaces the file dialog.
    if (chooseArchiveFile) {
        chosen = chooseArchiveFile(this, tr("Select archive file"), startFile, filter);
    } else {
        QFileDialog dialog(this, tr("Select archive file"), startFile, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile); // a new archive does not exist yet
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // An empty result, from a cancelled dialog for example, leaves the name and the type
    // unchanged.
    if (chosen.isEmpty())
        return;
    edArchName->setText(chosen);
    const int index =
        typeIndexAfterBrowse(chosen, itemTexts(cbArchType), cbArchType->currentIndex());
    // The chosen name is kept, but if its type matches the current one, nothing else changes.
    if (index == cbArchType->currentIndex())
        return;
    cbArchType->setCurrentIndex(index);
    // The chosen name stays; only the options follow the new type.
    previousTypeIndex = index;
    previousTypeText = cbArchType->currentText();
    if (createsNewArchive)
        applyOptionStates();
}

void AddDialog::passwordShowToggled()
{
    // With the password shown, the single field is in clear text and the retype field and its
    // label are hidden.
    const bool show = chkPasswordShow->isChecked();
    edPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    edPassword2->setVisible(!show);
    lblPassword2->setVisible(!show);
}

void AddDialog::presetAddIntoArchive(const QString &archive, const QString &internalDir,
                                     const QString &password)
{
    // This marks adding into an existing archive, so prepareOnActivation does not run the option
    // switch.
    createsNewArchive = false;
    refreshTypeList();
    edArchName->setText(archive);
    const int type =
        typeIndexAfterBrowse(archive, itemTexts(cbArchType), cbArchType->currentIndex());
    cbArchType->setCurrentIndex(type);
    previousTypeIndex = type;
    previousTypeText = cbArchType->currentText();
    folderInArchive = internalDir;
    edPassword->setText(password);
    edPassword2->setText(password);
    // Locks the name, type and password fields as set here until done() unlocks them.
    setPresetLock(true);
}

void AddDialog::setPresetLock(bool locked)
{
    m_presetLocked = locked;
    for (QWidget *w : {static_cast<QWidget *>(edArchName), static_cast<QWidget *>(btnBrowse),
                       static_cast<QWidget *>(cbArchType), static_cast<QWidget *>(edPassword),
                       static_cast<QWidget *>(edPassword2)})
        w->setEnabled(!locked);
    // Read, then show again, so the option combos pick up the new lock state through
    // showOptionWidgets.
    readOptionWidgets();
    showOptionWidgets();
}

void AddDialog::done(int result)
{
    // The lock and the preset folder and prefix last for one run of the dialog. A later
    // new-archive request starts unlocked.
    if (m_presetLocked)
        setPresetLock(false);
    folderInArchive.clear();
    archiveNamePrefix.clear();
    QDialog::done(result);
}

AddProfile AddDialog::currentProfile() const
{
    AddProfile profile;
    profile.archTypeItem = cbArchType->currentIndex();
    profile.addTypeItem = cbAddType->currentIndex();
    profile.compressionItem = cbCompression->currentIndex();
    profile.encryptionItem = cbEncryption->currentIndex();
    profile.passwordShowChecked = chkPasswordShow->isChecked();
    profile.fileNameEncryptionChecked = chkFileNameEncryption->isChecked();
    return profile;
}

void AddDialog::applyProfile(const AddProfile &profile)
{
    // Accepts -1 (no selection) up to count - 1. A missing or out-of-range index keeps the current
    // item. Example: a compression index of 7 against six entries is ignored.
    const auto setIndex = [](QComboBox *box, std::optional<int> index) {
        if (index && *index >= -1 && *index < box->count())
            box->setCurrentIndex(*index);
    };
    // The type is set without renaming the archive or switching the options.
    setIndex(cbArchType, profile.archTypeItem);
    setIndex(cbAddType, profile.addTypeItem);
    setIndex(cbCompression, profile.compressionItem);
    setIndex(cbEncryption, profile.encryptionItem);
    if (profile.passwordShowChecked) {
        chkPasswordShow->setChecked(*profile.passwordShowChecked);
        // setChecked does not emit clicked, so the password fields are updated here directly.
        passwordShowToggled();
    }
    if (profile.fileNameEncryptionChecked)
        chkFileNameEncryption->setChecked(*profile.fileNameEncryptionChecked);
}

void AddDialog::loadProfile(bool fromButton)
{
    const std::optional<AddProfile> profile = loadAddProfile(m_context.favoritesFile);
    if (profile)
        applyProfile(*profile);
    else if (fromButton)
        notice(QStringLiteral("Brindlecap - add"), tr("Profile not saved"));
}

void AddDialog::loadSavedProfile()
{
    loadProfile(true);
}

void AddDialog::saveProfile()
{
    // Nothing is saved unless the user answers yes.
    if (!m_context.questions->askYesNo(QStringLiteral("Brindlecap - ") + tr("Save profile"),
                                       tr("Save current settings as default profile?")))
        return;
    saveAddProfile(m_context.favoritesFile, currentProfile()); // errors are ignored
}

void AddDialog::notice(const QString &caption, const QString &text)
{
    // If showNotice is set, it replaces the message box.
    if (showNotice) {
        showNotice(this, caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, this);
    // The box is owned by the dialog and stays above other windows.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace bc
