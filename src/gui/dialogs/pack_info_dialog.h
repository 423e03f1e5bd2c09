#pragma once

#include "core/engine/console/pack_info.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace bc {

class ElidedLabel;

// Shows the summary of the last add, test or extraction. Callers fill summary (a job's
// summary()), set displayCase (PackInfoCase) and, for an extraction, destinationFolder, then show
// it modally.
class PackInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PackInfoDialog(QWidget *parent = nullptr);

    console::OperationSummary summary;
    int displayCase = 0;
    QString destinationFolder;

    // Value labels, top to bottom, and their captions.
    ElidedLabel *lblArchName = nullptr;
    QLabel *lblInpFilesQuantity = nullptr;
    QLabel *lblInpSize = nullptr;
    QLabel *lblOutFilesQuantity = nullptr;
    QLabel *lblOutSize = nullptr;
    QLabel *lblRatio = nullptr;
    QLabel *lblSpeed = nullptr;
    QLabel *lblTimeReal = nullptr;
    QLabel *lblTimeCPU = nullptr;
    // Shown only when the archive held names in a legacy code page.
    QLabel *lblNamesEncoding = nullptr;
    QLabel *lblArchNameCaption = nullptr;
    QLabel *lblInpFilesQuantityCaption = nullptr;
    QLabel *lblInpSizeCaption = nullptr;
    QLabel *lblOutFilesQuantityCaption = nullptr;
    QLabel *lblOutSizeCaption = nullptr;
    QLabel *lblRatioCaption = nullptr;
    QLabel *lblSpeedCaption = nullptr;
    QLabel *lblTimeRealCaption = nullptr;
    QLabel *lblTimeCPUCaption = nullptr;
    QLabel *lblNamesEncodingCaption = nullptr;
    QPushButton *btnOK = nullptr;
    QCheckBox *chkShowFolder = nullptr;

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void retranslateUi();
    void applyCase();
    // The buttons go under the last row shown; the window's height follows.
    void placeButtons();
};

} // namespace bc
