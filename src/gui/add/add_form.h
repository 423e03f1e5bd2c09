#pragma once

#include "core/archive/add/add_type_options.h"
#include "core/archive/console/console_command.h"
#include "core/archive/console/pack_info.h"
#include "core/browse/listing_types.h"
#include "core/platform/messages.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bc {

class TAddJediThread;
class YesNoQuestion;
struct AddProfile;
namespace console {
class TExecThread;
}

// The add dialog: archive name and type, update mode, level, password and cipher, and a
// saved default profile. OK runs the console archiver ("arc", "rar") or the library thread
// (all other types) with the progress dialog.
//
// The main window's Add command: set fNewArch, SelList (names relative to fDir) and fDir,
// call ProposeArchName(), write the list file into fFilesForArch (left empty, the dialog
// writes one itself), clear fInternalDir, set cbEncryption to "Standard", empty both
// password boxes and exec(). Accepted means files may have changed.
class TfrmAdd : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit TfrmAdd(QWidget *parent = nullptr);
    ~TfrmAdd() override;

    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override;

    // Fields the callers set.
    OwningList<TFilesFlat> SelList;
    QString fDir;
    QString fFilesForArch;
    bool fNewArch = true;
    QString fInternalDir;
    QString fArchNamePrefix;
    bool fOpenFromExplorer = false;

    // Working state.
    QString fArchName;       // the path the engine writes
    QString fArchNameByUser; // the path the user asked for
    int OldArchTypeItemIndex = -1;
    QString OldArchTimeItemText;
    bool bStartTrigger = true;
    console::TPackInfo archInf;
    bool isActive() const { return bActive.load(); }

    // Refills the type list for SelList and puts the proposed archive name into the edit.
    void ProposeArchName();

    // Drag-and-drop into an open archive: the archive, its type and password are fixed and
    // their controls locked until the dialog closes.
    void presetAddIntoArchive(const QString &archive, const QString &internalDir,
                              const QString &password);

    // Adds one file of `fileFolder` to the ".arc" archive (into `innerFolder`) with the
    // console archiver and the progress dialog, without showing this dialog. Returns the
    // progress dialog's outcome: 1 added, 2 the archiver reported an error (shown), 3
    // aborted. Anything but 1 means the file is not in the archive.
    int AddSingleFile(const QString &archive, const QString &file, const QString &password,
                      const QString &fileFolder, const QString &innerFolder);

    // The handlers of the controls.
    void FormActivate();
    void cbArchTypeChange();
    void btnBrowseClick();
    void chkPasswordShowClick();
    void btnOKClick();
    void btnLoadProfileClick();
    void btnSaveProfileClick();
    void LoadProfile(bool fromButton);

    // Replaceable for tests: the open-file dialog (returns the chosen path or empty), the
    // save question and a plain notice.
    std::function<QString(QWidget *parent, const QString &title, const QString &startFile,
                          const QString &filter)>
        chooseArchiveFile;
    void setQuestion(YesNoQuestion *question) { m_question = question; }
    std::function<void(QWidget *parent, const QString &caption, const QString &text)> showNotice;

    TArchListType listType() const { return m_listType; }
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
    void runConsoleAdd(bool rar);
    void runLibraryAdd();
    int runConsole(const console::ConsoleCommand &command, const QString &label);
    bool moveBack(const QString &from, const QString &to);
    void showConsoleSummary();

    TArchListType m_listType = TArchListType::alFull;
    AddOptionValues m_options;
    AddOptionSwitch m_optionSwitch;
    bool m_presetLocked = false;
    YesNoQuestion *m_question = nullptr;

    std::atomic<bool> bActive{false};
    QString m_consoleError; // the last "ERROR:" line of the console run
    QPointer<console::TExecThread> AddThread;
    QPointer<TAddJediThread> Add7zJediThread;
    std::shared_ptr<std::atomic<bool>> m_kill;
};

} // namespace bc
