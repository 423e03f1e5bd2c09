#pragma once

#include "core/browse/listing_types.h"
#include "core/engine/add/add_type_options.h"
#include "core/engine/console/pack_info.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

struct OperationContext;
struct AddProfile;
namespace commandline {
struct AddRequest;
}
namespace engine {
class AddJob;
struct AddRequest;
} // namespace engine

// The add dialog: archive name and type, update mode, level, password and cipher, and a
// saved default profile. OK runs an add job (engine::AddJob) under the progress dialog.
//
// The main window's Add command calls askForNewArchive(); accepted means files may have
// changed.
class AddDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddDialog(const OperationContext &context, QWidget *parent = nullptr);
    ~AddDialog() override;

    // Fields the callers set.
    OwningList<ViewRow> sourceRows;
    QString sourceFolder;
    QString listFileArgument;
    bool createsNewArchive = true;
    QString folderInArchive;
    QString archiveNamePrefix;
    bool startedFromFileManager = false;

    // Working state.
    QString lastArchive;      // the archive of the last add (a "rar" job writes a work name first)
    QString requestedArchive; // the path the user asked for
    int previousTypeIndex = -1;
    QString previousTypeText;
    bool firstActivation = true;
    console::OperationSummary lastSummary; // the console archiver's summary of the last add
    // An add runs under the progress dialog.
    bool isActive() const { return m_active; }

    // The Add command: the selection (names relative to `folder`) into a new archive whose
    // name is proposed; the cipher list starts at "Standard" and the passwords are empty.
    int askForNewArchive(const QString &folder, OwningList<ViewRow> selection);

    // What the command line asks to add (the file manager's list, file arguments).
    void presetFromCommandLine(const commandline::AddRequest &request);

    // Refills the type list for sourceRows and puts the proposed archive name into the edit.
    void proposeArchiveName();

    // Drag-and-drop into an open archive: the archive, its type and password are fixed and
    // their controls locked until the dialog closes.
    void presetAddIntoArchive(const QString &archive, const QString &internalDir,
                              const QString &password);

    // Adds one file of `fileFolder` to the ".arc" archive (into `innerFolder`) under the
    // progress dialog, without showing this dialog. Returns the progress dialog's outcome:
    // 1 added, 2 the archiver reported an error (shown), 3 aborted. Anything but 1 means
    // the file is not in the archive.
    int addSingleFile(const QString &archive, const QString &file, const QString &password,
                      const QString &fileFolder, const QString &innerFolder);

    // Replaceable for tests: the open-file dialog (returns the chosen path or empty) and a
    // plain notice.
    std::function<QString(QWidget *parent, const QString &title, const QString &startFile,
                          const QString &filter)>
        chooseArchiveFile;
    std::function<void(QWidget *parent, const QString &caption, const QString &text)> showNotice;

    ArchiveTypeList listType() const { return m_listType; }
    // The shown type's index in the full list.
    int fullArchTypeIndex() const;

    QLabel *lblArchName = nullptr;
    QLineEdit *edArchName = nullptr;
    QPushButton *btnBrowse = nullptr;
    QLabel *lblArchType = nullptr;
    QComboBox *cbArchType = nullptr;
    QLabel *lblAddType = nullptr;
    QComboBox *cbAddType = nullptr;
    QLabel *lblCompression = nullptr;
    QComboBox *cbCompression = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edPassword = nullptr;
    QLabel *lblPassword2 = nullptr;
    QLineEdit *edPassword2 = nullptr;
    QCheckBox *chkPasswordShow = nullptr;
    QCheckBox *chkFileNameEncryption = nullptr;
    QLabel *lblEncryption = nullptr;
    QComboBox *cbEncryption = nullptr;
    QLabel *lblZipEncryption = nullptr; // which cipher a zip gets; shown for zip only
    QFrame *pnlProfile = nullptr;
    QLabel *lblProfile = nullptr;
    QPushButton *btnLoadProfile = nullptr;
    QPushButton *btnSaveProfile = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The handlers of the controls.
    void prepareOnActivation();
    void archiveTypeChosen();
    void browseForArchive();
    void passwordShowToggled();
    void confirmAdd();
    void loadSavedProfile();
    void saveProfile();
    void loadProfile(bool fromButton);

    void buildLayout();
    void retranslateUi();
    void refreshTypeList();
    void applyOptionStates();
    void showCipherHint();
    void readOptionWidgets();
    void showOptionWidgets();
    void setPresetLock(bool locked);
    AddProfile currentProfile() const;
    void applyProfile(const AddProfile &profile);
    void notice(const QString &caption, const QString &text);

    // The add itself (add_run.cpp).
    bool checkInput();
    void startAdd();
    engine::AddRequest requestFromControls() const;
    // Runs the job under the progress dialog; returns its outcome (1, 2 or 3).
    int runAddJob(engine::AddJob &job, const QString &label);
    void showConsoleSummary(const console::OperationSummary &summary);

    const OperationContext &m_context;
    ArchiveTypeList m_listType = ArchiveTypeList::Full;
    AddOptionValues m_options;
    AddOptionSwitch m_optionSwitch;
    bool m_presetLocked = false;
    bool m_active = false;
};

} // namespace bc
