#pragma once

#include "core/browse/listing_types.h"
#include "core/engine/console/pack_info.h"
#include "core/engine/extract/extract_kinds.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bc {

struct OperationContext;
namespace engine {
class ExtractJob;
struct ExtractRequest;
} // namespace engine

// What is extracted: an archive on disk, or a selection of the archive the window shows.
struct ExtractSource
{
    QString archive;  // full path
    QString password; // empty: none known yet
    // The console archiver's names: a list-file argument, one name, or empty for all.
    QString namesArgument;
    // The selected entries, paths inside the archive (a folder ends with "/*"). The library
    // takes them only when they belong to the archive the window shows.
    OwningList<ViewRow> selection;
    bool fromOpenArchive = false;
    // The folder of the open archive the selection sits in; the entries are lifted out of it.
    QString innerFolder;
};

// One entry of the archive the window shows; a name in double quotes (as the console
// archiver is handed it) is taken without them for the library.
ExtractSource singleEntrySource(const QString &archive, const QString &name,
                                const QString &password);

// The extract dialog, and the one routine every kind of extraction runs through: an
// extract job (console archiver or library, as the engine table says) runs under the
// progress window, then the kind decides what the window does with the files.
class ExtractDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExtractDialog(const OperationContext &context, QWidget *parent = nullptr);
    ~ExtractDialog() override;

    // The Extract command: proposes a destination in `folder`, lets the user change it and
    // the path and overwrite modes, and extracts on OK. Returns the dialog's result.
    int askAndExtract(ExtractSource source, const QString &folder);
    // One entry of the open archive into the view folder, for viewing and opening.
    bool extractForViewing(ExtractSource source, ExtractPurpose kind);
    // Entries into `folder` for dragging, copying, renaming and scanning; true when they
    // are in place.
    bool extractInto(ExtractSource source, const QString &folder, ExtractPurpose kind);

    // The password the last extraction ended with: what the window keeps.
    QString password() const { return m_source.password; }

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

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The OK and browse buttons.
    void confirmExtract();
    void browseForFolder();
    void buildLayout();
    void retranslateUi();
    void updateCaption();
    bool extract(ExtractPurpose kind);
    // Runs the job under the progress window, then does what the kind asks of the
    // window; true when the files are in place.
    bool runAndFinish(ExtractPurpose kind, engine::ExtractJob &job);
    engine::ExtractRequest requestFor(ExtractPurpose kind, const QString &destination) const;
    QString extractedFilePath() const;
    void showSummary(const console::OperationSummary &summary, const QString &destination);

    const OperationContext &m_context;
    ExtractSource m_source;
    // Where the proposed destination is made (the Extract command).
    QString m_proposedIn;

    QLabel *lblDest = nullptr;
    QLabel *lblPath = nullptr;
    QLabel *lblOverwrite = nullptr;

    // Where the kinds other than the general one write.
    QString m_folder;
};

} // namespace bc
