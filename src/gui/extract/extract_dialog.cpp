// The extract dialog itself: destination, path and overwrite choices, and OK's checks.
#include "gui/extract/extract_dialog.h"

#include "core/engine/extract/extract_destination.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/questions.h"
#include "gui/app/operation_context.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace bc {

// chooseFolder gets its default before anything else runs, and retranslateUi must follow
// buildLayout because it sets the texts of the widgets created there.
ExtractDialog::ExtractDialog(const OperationContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmExtract"));
    chooseFolder = [](QWidget *owner, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, caption, start);
    };
    buildLayout();
    retranslateUi();
}

ExtractDialog::~ExtractDialog() = default;

void ExtractDialog::buildLayout()
{
    auto *grid = new QGridLayout(this);
    lblDest = new QLabel(this);
    edArchName = new QLineEdit(this);
    edArchName->setObjectName(QStringLiteral("edArchName"));
    edArchName->setMinimumWidth(380);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    lblDest->setBuddy(edArchName);

    lblPath = new QLabel(this);
    cbPathType = new QComboBox(this);
    cbPathType->setObjectName(QStringLiteral("cbPathType"));
    // The items start empty and retranslateUi fills them; index 0 is full path and 1 is without
    // path, the order requestFor relies on when it turns the index into a PathMode.
    cbPathType->addItems({QString(), QString()});
    lblPath->setBuddy(cbPathType);

    lblOverwrite = new QLabel(this);
    cbOverwrite = new QComboBox(this);
    cbOverwrite->setObjectName(QStringLiteral("cbOverwrite"));
    // Indices 0 to 3 are query, overwrite, skip and rename; requestFor clamps the index to that
    // range and casts it to OverwriteMode, so this order must match that enum.
    cbOverwrite->addItems({QString(), QString(), QString(), QString()});
    lblOverwrite->setBuddy(cbOverwrite);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    grid->addWidget(lblDest, 0, 0, 1, 2);
    grid->addWidget(edArchName, 1, 0);
    grid->addWidget(btnBrowse, 1, 1);
    auto *options = new QGridLayout;
    options->addWidget(lblPath, 0, 0);
    options->addWidget(cbPathType, 1, 0);
    options->addWidget(lblOverwrite, 0, 1);
    options->addWidget(cbOverwrite, 1, 1);
    grid->addLayout(options, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Enter in the destination acts as OK (the default button), Escape as Cancel.
    connect(btnOK, &QPushButton::clicked, this, &ExtractDialog::confirmExtract);
    // Cancel only rejects; it starts no job.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QToolButton::clicked, this, &ExtractDialog::browseForFolder);
}

void ExtractDialog::retranslateUi()
{
    lblDest->setText(tr("Extract to:"));
    lblPath->setText(tr("Path:"));
    cbPathType->setItemText(0, tr("full path"));
    cbPathType->setItemText(1, tr("without path"));
    lblOverwrite->setText(tr("Overwrite:"));
    cbOverwrite->setItemText(0, tr("query"));
    cbOverwrite->setItemText(1, tr("overwrite"));
    cbOverwrite->setItemText(2, tr("skip"));
    cbOverwrite->setItemText(3, tr("rename"));
    btnOK->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
    // The title is refreshed as well, so a language change also reaches the caption.
    updateCaption();
}

void ExtractDialog::updateCaption()
{
    // The same words in both languages.
    setWindowTitle(QStringLiteral("Извлечение из ") + QFileInfo(m_source.archive).fileName());
}

void ExtractDialog::changeEvent(QEvent *event)
{
    // Texts are rebuilt before the base class sees the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void ExtractDialog::showEvent(QShowEvent *event)
{
    // The destination is proposed again at every show from m_proposedIn and the archive, so text
    // typed during an earlier showing does not survive.
    edArchName->setText(defaultExtractDestination(m_proposedIn, m_source.archive));
    updateCaption();
    edArchName->setFocus();
    // Without a parent the dialog keeps the position the window system gives it.
    if (QWidget *main = parentWidget())
        move(main->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void ExtractDialog::browseForFolder()
{
    // The picker starts at the trimmed text of the destination field.
    const QString chosen = chooseFolder(
        this, QStringLiteral("\n") + tr("Select destination folder"), edArchName->text().trimmed());
    // A cancelled picker returns an empty string and leaves the field unchanged; otherwise
    // destinationAfterBrowse builds the new text from the chosen folder and the current text.
    if (!chosen.isEmpty())
        edArchName->setText(destinationAfterBrowse(chosen, edArchName->text()));
}

void ExtractDialog::confirmExtract()
{
    // OK checks in order: cleaned text, known drive, then a prepared destination. Either failure
    // shows an error, puts focus back in the field and leaves the dialog open.
    const QString destination = cleanExtractDestination(edArchName->text());
    if (!isExtractDestinationOnKnownDrive(destination)) {
        m_context.questions->showError(tr("Set correct drive"));
        edArchName->setFocus();
        return;
    }
    // The General purpose makes requestFor read the path and overwrite combos and ask for a merge.
    engine::ExtractJob job(requestFor(ExtractPurpose::General, destination), *m_context.questions);
    if (!job.prepareDestination()) {
        m_context.questions->showError(engine::ExtractJob::destinationRefusedText());
        edArchName->setFocus();
        return;
    }
    // Once the checks pass the dialog hides and the job runs; accept() follows whatever
    // runAndFinish returns, so exec() ends with Accepted even when the extraction was cancelled or
    // failed.
    hide();
    runAndFinish(ExtractPurpose::General, job);
    accept();
}

} // namespace bc
