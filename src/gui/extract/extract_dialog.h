#pragma once

#include "core/browse/listing_types.h"
#include "core/engine/console/pack_info.h"
#include "core/engine/extract/extract_kinds.h"
#include "gui/app/dialog_questions.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bc {

namespace engine {
class ExtractJob;
struct ExtractRequest;
} // namespace engine

// The extract dialog, and the one routine every kind of extraction runs through: an
// extract job (console archiver or library, as the engine table says) runs under the
// progress window, then the kind decides what the window does with the files.
class ExtractDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExtractDialog(QWidget *parent = nullptr);
    ~ExtractDialog() override;

    // Set by the caller before exec() or the extraction functions.
    QString fArchName;     // full path of the archive
    QString fDir;          // the folder the proposed destination is made in
    QString fPwd;          // the password; empty for none
    QString fFilesForArch; // the console archiver's names: a list-file argument, a name, or empty
    // Paths inside the archive for the library; a folder ends with "/*". Empty: everything.
    OwningList<TFilesFlat> SelList;

    // One file into `folder` (the view folder when empty) for viewing, renaming, ...
    bool ExtractSingleFile(const QString &archive, const QString &name, const QString &folder,
                           TExtractType kind, const QString &password);
    // Several entries into `folder` for dragging, copying and scanning.
    bool ExtractFiles(const QString &archive, const QString &password, const QString &folder,
                      TExtractType kind, OwningList<TFilesFlat> selection,
                      const QString &namesArgument);

    // Runs the extraction of the current fields into the folder of the last
    // ExtractSingleFile/ExtractFiles (the dialog's destination for the general kind);
    // true when it ended with the files in place.
    bool AllTypeExtract(TExtractType kind);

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
    void buildLayout();
    void retranslateUi();
    void updateCaption();
    // Runs the job under the progress window, then does what the kind asks of the
    // window; true when the files are in place.
    bool runAndFinish(TExtractType kind, engine::ExtractJob &job);
    // The progress window asks; notices go to the middle of the main window.
    static DialogQuestions jobQuestions();
    engine::ExtractRequest requestFor(TExtractType kind, const QString &destination) const;
    QString innerFolderToLift() const;
    QString extractedFilePath() const;
    void showSummary(const console::TPackInfo &summary, const QString &destination);

    QLabel *lblDest = nullptr;
    QLabel *lblPath = nullptr;
    QLabel *lblOverwrite = nullptr;

    // Where the kinds other than the general one write (set by the entry functions).
    QString m_folder;
};

} // namespace bc
