#pragma once

#include "core/archive/console/error_line_catcher.h"
#include "core/archive/console/pack_info.h"
#include "core/archive/extract/extract_jedi.h"
#include "core/archive/extract/extract_kinds.h"
#include "core/archive/extract/staging_merge.h"
#include "core/browse/listing_types.h"
#include "core/platform/messages.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bc {

namespace console {
class TExecThread;
}

// The extract dialog, and the one routine every kind of extraction runs through: the
// engine (console archiver for ".arc" and ".xz", the library for the rest) writes into a
// staging folder, then the kind decides how the extraction ends.
class TfrmExtract : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit TfrmExtract(QWidget *parent = nullptr);
    ~TfrmExtract() override;

    // Set by the caller before exec() or the extraction functions.
    QString fArchName;     // full path of the archive
    QString fDir;          // the folder the proposed destination is made in
    QString fPwd;          // the password; empty for none
    QString fFilesForArch; // the console archiver's names: a list-file argument, a name, or empty
    // Paths inside the archive for the library; a folder ends with "/*". Empty: everything.
    OwningList<TFilesFlat> SelList;

    // Where the engine writes and whether it is a staging folder to merge afterwards.
    QString fExtractDir;
    bool bUseTmpDir = true;

    // One file into `folder` (the view folder when empty) for viewing, renaming, ...
    bool ExtractSingleFile(const QString &archive, const QString &name, const QString &folder,
                           TExtractType kind, const QString &password);
    // Several entries into `folder` for dragging, copying and scanning.
    bool ExtractFiles(const QString &archive, const QString &password, const QString &folder,
                      TExtractType kind, OwningList<TFilesFlat> selection,
                      const QString &namesArgument);

    // Runs the extraction of the current fields; true when it ended with the files in place.
    bool AllTypeExtract(TExtractType kind);

    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override;

    QLineEdit *edArchName = nullptr;
    QToolButton *btnBrowse = nullptr;
    QComboBox *cbPathType = nullptr;
    QComboBox *cbOverwrite = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The folder chooser behind the browse button; tests replace it. Returns the chosen
    // folder, or an empty string when the user cancels.
    std::function<QString(QWidget *parent, const QString &caption, const QString &start)>
        chooseFolder;

    void btnOKClick();
    void btnBrowseClick();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class RunState
    {
        Running,
        PasswordGiven,
        Cancelled,
        Failed,
        Done,
    };

    void buildLayout();
    void retranslateUi();
    void updateCaption();
    void runConsole();
    void runLibrary(TExtractType kind);
    bool finishByKind(TExtractType kind);
    void discardAfterStop(TExtractType kind);
    QString innerFolderToLift() const;
    QString extractedFilePath() const;
    void showSummary(bool console);
    void onNeedPassword();
    // WM_EXTRACT_ERROR's wParam: what the console archiver's error line said.
    static constexpr int kConsoleErrorNotArchive = 0;
    static constexpr int kConsoleErrorDamaged = 1;
    static constexpr int kConsoleErrorOther = 2;
    void onConsoleError(int kind);

    QLabel *lblDest = nullptr;
    QLabel *lblPath = nullptr;
    QLabel *lblOverwrite = nullptr;

    StagingFolder m_staging;
    QString m_destination;
    QPointer<console::TExecThread> ExtractThread;
    QPointer<TExtractJedi> FilesExtractJediThread;
    std::shared_ptr<std::atomic<bool>> m_kill;
    console::TPackInfo archInf;
    console::ErrorLineCatcher m_consoleErrors;
    RunState m_state = RunState::Done;
    bool m_usedConsole = false;
};

} // namespace bc
