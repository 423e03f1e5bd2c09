#pragma once

#include "core/update/update_check.h"

#include <QAbstractButton>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace bc {

// The offer's close button: a 19 x 19 picture for normal, pressed and focused. Moving the
// pointer onto it gives it the focus, moving off gives the focus back to the dialog.
class OfferCloseButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OfferCloseButton(QWidget *parent);
    QSize sizeHint() const override { return {19, 19}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// The self-drawn dialog that offers a newer version: borderless, 400 x 370, dragged by
// its top 41 pixels. Its texts are Russian in every language setting, and what the site
// sent is shown as plain text.
class UpdateOfferDialog : public QDialog
{
    Q_OBJECT
public:
    // The command the dialog ended with.
    enum Command
    {
        Download = 1,
        Cancel = 2,
        Close = 3
    };

    explicit UpdateOfferDialog(const update::UpdateOffer &offer, QWidget *parent = nullptr);

    bool skipChecked() const { return m_skip; }
    Command command() const { return m_command; }

    QLabel *lblHeading = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblNotes = nullptr;
    QCheckBox *chkSkip = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnCancel = nullptr;
    OfferCloseButton *btnClose = nullptr;

    void reject() override; // Escape: as Cancel

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void end(Command command);

    Command m_command = Cancel;
    bool m_skip = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPixmap m_header;
};

} // namespace bc
