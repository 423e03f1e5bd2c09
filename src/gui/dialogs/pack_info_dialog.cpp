/*
 * Builds a fixed-size summary window of ten caption and value rows placed by absolute geometry,
 * then fills and arranges it on every show. Callers set summary, displayCase and
 * destinationFolder. showEvent() copies summary into the value labels, hides the optional rows and
 * calls applyCase(), which shows the checkbox for an extraction, places the buttons under the rows
 * and retranslates the captions that depend on the case. OK opens the destination folder through
 * the shell launcher when the box is ticked.
 */
#include "gui/dialogs/pack_info_dialog.h"

#include "gui/dialogs/elided_label.h"

#include "core/dialogs/pack_info_fields.h"
#include "core/platform/shell_launcher.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace bc {

namespace {

constexpr int kWidth = 430;
constexpr int kRowsTop = 8;
constexpr int kRowStep = 20;
constexpr int kRowHeight = 16;
constexpr int kCaptionLeft = 8;
constexpr int kCaptionWidth = 210;
constexpr int kValueLeft = 222;
// 430 - 222 - 8 = 200 pixels for each value.
constexpr int kValueWidth = kWidth - kValueLeft - 8;
constexpr int kRowCount = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kOkLeftWithBox = 344;
constexpr int kOkLeftAlone = 192;

} // namespace

PackInfoDialog::PackInfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPackInfo"));
    buildLayout();
    retranslateUi();
    applyCase();
}

void PackInfoDialog::buildLayout()
{
    // The archive's path can be longer than the row: it is shortened in the middle.
    lblArchName = new ElidedLabel(this);
    // Gives the row table a QLabel** for the ElidedLabel; the loop then finds it non-null and
    // keeps it instead of making a plain label.
    QLabel *archValue = lblArchName;
    struct Row
    {
        QLabel **caption;
        QLabel **value;
        const char *name;
    };
    const Row rows[kRowCount] = {
        {&lblArchNameCaption, &archValue, "lblArchName"},
        {&lblInpFilesQuantityCaption, &lblInpFilesQuantity, "lblInpFilesQuantity"},
        {&lblInpSizeCaption, &lblInpSize, "lblInpSize"},
        {&lblOutFilesQuantityCaption, &lblOutFilesQuantity, "lblOutFilesQuantity"},
        {&lblOutSizeCaption, &lblOutSize, "lblOutSize"},
        {&lblRatioCaption, &lblRatio, "lblRatio"},
        {&lblSpeedCaption, &lblSpeed, "lblSpeed"},
        {&lblTimeRealCaption, &lblTimeReal, "lblTimeReal"},
        {&lblTimeCPUCaption, &lblTimeCPU, "lblTimeCPU"},
        {&lblNamesEncodingCaption, &lblNamesEncoding, "lblNamesEncoding"},
    };
    for (int i = 0; i < kRowCount; ++i) {
        // Row i starts at 8 + 20 * i, so the tenth row (i = 9) starts at 188.
        const int top = kRowsTop + i * kRowStep;
        QLabel *caption = new QLabel(this);
        caption->setObjectName(QLatin1String(rows[i].name) + QStringLiteral("Caption"));
        caption->setGeometry(kCaptionLeft, top, kCaptionWidth, kRowHeight);
        QLabel *value = *rows[i].value;
        // Only rows without a widget yet get a new mouse-selectable QLabel; the archive row keeps
        // its ElidedLabel as built.
        if (!value) {
            value = new QLabel(this);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            *rows[i].value = value;
        }
        value->setObjectName(QLatin1String(rows[i].name));
        value->setGeometry(kValueLeft, top, kValueWidth, kRowHeight);
        caption->setBuddy(value);
        *rows[i].caption = caption;
    }

    chkShowFolder = new QCheckBox(this);
    chkShowFolder->setObjectName(QStringLiteral("chkShowFolder"));
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // Goes through the overridden accept(), which may open the destination folder first.
    connect(btnOK, &QPushButton::clicked, this, &PackInfoDialog::accept);
}

void PackInfoDialog::retranslateUi()
{
    setWindowTitle(tr("Information"));
    lblArchNameCaption->setText(tr("Archive:"));
    lblInpFilesQuantityCaption->setText(tr("Source files count:"));
    lblRatioCaption->setText(tr("Compression ratio:"));
    lblTimeCPUCaption->setText(tr("Processor time:"));
    lblNamesEncodingCaption->setText(tr("Names encoding:"));
    // The five captions that vary with displayCase come from packInfoCaptions(); the captions set
    // above are the same in every case.
    const PackInfoCaptions &captions = packInfoCaptions(displayCase);
    lblInpSizeCaption->setText(tr(captions.source));
    lblOutFilesQuantityCaption->setText(tr(captions.count));
    lblOutSizeCaption->setText(tr(captions.size));
    lblSpeedCaption->setText(tr(captions.speed));
    lblTimeRealCaption->setText(tr(captions.time));
    btnOK->setText(tr("Ok"));
    chkShowFolder->setText(tr(" Show destination folder"));

    // A value label is read out under its row's caption.
    const QList<QPair<QLabel *, QLabel *>> rows = {
        {lblArchNameCaption, lblArchName}, {lblInpFilesQuantityCaption, lblInpFilesQuantity},
        {lblInpSizeCaption, lblInpSize},   {lblOutFilesQuantityCaption, lblOutFilesQuantity},
        {lblOutSizeCaption, lblOutSize},   {lblRatioCaption, lblRatio},
        {lblSpeedCaption, lblSpeed},       {lblTimeRealCaption, lblTimeReal},
        {lblTimeCPUCaption, lblTimeCPU},   {lblNamesEncodingCaption, lblNamesEncoding},
    };
    for (const auto &[caption, value] : rows) {
        QString name = caption->text();
        // Strips every trailing colon, so "Archive:" becomes "Archive".
        while (name.endsWith(u':'))
            name.chop(1);
        caption->setAccessibleName(caption->text());
        value->setAccessibleName(name);
    }
    btnOK->setAccessibleName(tr("Ok"));
    // Trimmed because the checkbox text starts with a space.
    chkShowFolder->setAccessibleName(chkShowFolder->text().trimmed());
}

void PackInfoDialog::applyCase()
{
    const bool extraction = displayCase == PackInfoCase::Extract;
    chkShowFolder->setVisible(extraction);
    placeButtons();
    // Run again because the case-dependent captions follow displayCase, which callers may have
    // changed since the last call.
    retranslateUi();
}

void PackInfoDialog::placeButtons()
{
    const bool namesRow = !summary.namesEncoding.isEmpty();
    // With the names row, buttonsTop = 8 + 10 * 20 + 8 = 216; without it, 8 + 9 * 20 + 8 = 196.
    const int buttonsTop = kRowsTop + (namesRow ? kRowCount : kRowCount - 1) * kRowStep + 8;
    // 344 - 8 - 8 = 328 pixels wide, ending 8 pixels before the OK button's left edge.
    chkShowFolder->setGeometry(kCaptionLeft, buttonsTop, kOkLeftWithBox - kCaptionLeft - 8,
                               kButtonHeight);
    const bool extraction = displayCase == PackInfoCase::Extract;
    btnOK->setGeometry(extraction ? kOkLeftWithBox : kOkLeftAlone, buttonsTop, kButtonWidth,
                       kButtonHeight);
    // With the names row the height is 216 + 25 + 10 = 251.
    setFixedSize(kWidth, buttonsTop + kButtonHeight + 10);
}

void PackInfoDialog::accept()
{
    // The folder opens only for an extraction with the box ticked and a destination set; the
    // dialog closes in every case.
    if (displayCase == PackInfoCase::Extract && chkShowFolder->isChecked() &&
        !destinationFolder.isEmpty())
        platform::shellLauncher().open(destinationFolder);
    QDialog::accept();
}

void PackInfoDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void PackInfoDialog::showEvent(QShowEvent *event)
{
    // Refilled on each show, so a reused dialog shows the summary the caller set last.
    lblArchName->setText(summary.archiveName);
    lblInpFilesQuantity->setText(summary.inputFiles);
    lblInpSize->setText(summary.inputSize);
    lblOutFilesQuantity->setText(summary.outputFiles);
    lblOutSize->setText(summary.outputSize);
    lblRatio->setText(summary.ratio);
    lblSpeed->setText(summary.speed);
    lblTimeReal->setText(summary.realTime);
    lblTimeCPU->setText(summary.cpuTime);
    // processorTimeShown() decides whether the processor-time row appears at all.
    const bool cpuRow = processorTimeShown(summary.cpuTime);
    lblTimeCPUCaption->setVisible(cpuRow);
    lblTimeCPU->setVisible(cpuRow);
    lblNamesEncoding->setText(summary.namesEncoding);
    lblNamesEncodingCaption->setVisible(!summary.namesEncoding.isEmpty());
    lblNamesEncoding->setVisible(!summary.namesEncoding.isEmpty());
    // Unticked on every show, so a tick never carries over to the next run.
    chkShowFolder->setChecked(false);
    // Comes after summary is read because placeButtons() depends on namesEncoding.
    applyCase();
    QDialog::showEvent(event);
}

} // namespace bc
