/*
 * Builds the self-drawn update offer. It is a frameless, fixed-size dialog whose background,
 * header and frame come from the pictures functions, with plain-text labels, a skip checkbox and
 * three exits placed by absolute geometry. Every exit goes through end(), including Escape through
 * reject(). end() records the checkbox and the command before done() leaves the modal loop, so
 * callers read command() and skipChecked() after exec() returns. There is no system frame, so the
 * window is moved by dragging its top band. The three mouse handlers share m_dragging and
 * m_dragOffset for this.
 */
#include "gui/about/update_offer_dialog.h"

#include "core/update/update_texts.h"
#include "gui/about/offer_pictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace bc {

namespace {

// A press starts a drag when its y is below this value, which means rows 0 to 40. That covers the
// 40-row header.
constexpr int kDragBand = 41;

// Plain-text format keeps the offer's text from being read as rich text. The translucent
// background lets the painted frame show through. Window text is set to black whatever the palette
// is.
QLabel *staticText(QWidget *parent, const char *name, const QString &text, const QRect &where)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(where);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

OfferCloseButton::OfferCloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(19, 19);
    // StrongFocus lets Tab reach the button. paintEvent uses hasFocus() to choose the focused
    // picture.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void OfferCloseButton::paintEvent(QPaintEvent *)
{
    using pictures::CloseState;
    // Pressed takes priority over focused, which takes priority over normal. The picture is
    // rebuilt on each paint.
    const CloseState state = isDown()     ? CloseState::Pressed
                             : hasFocus() ? CloseState::Focused
                                          : CloseState::Normal;
    QPainter(this).drawPixmap(0, 0, pictures::closeButton(state));
}

void OfferCloseButton::enterEvent(QEnterEvent *event)
{
    // Taking the focus on hover makes the focused picture act as a hover highlight.
    setFocus(Qt::MouseFocusReason);
    QAbstractButton::enterEvent(event);
}

void OfferCloseButton::leaveEvent(QEvent *event)
{
    // Gives the focus back to the top-level dialog (StrongFocus), so the button returns to its
    // normal picture.
    if (QWidget *dialog = window())
        dialog->setFocus(Qt::MouseFocusReason);
    QAbstractButton::leaveEvent(event);
}

UpdateOfferDialog::UpdateOfferDialog(const update::UpdateOffer &offer, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_header(pictures::offerHeader())
{
    setObjectName(QStringLiteral("frmUpdateOffer"));
    setWindowTitle(update::texts::kOfferHeading);
    // The size is fixed because every child below is placed at absolute coordinates within 400 x
    // 370.
    setFixedSize(400, 370);
    setFocusPolicy(Qt::StrongFocus);

    btnClose = new OfferCloseButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The button shows only a picture, so it takes the Cancel text as its accessible name.
    btnClose->setAccessibleName(update::texts::kCancel);
    btnClose->move(372, 10);

    lblHeading = staticText(this, "lblHeading", update::texts::kOfferHeading, {16, 58, 368, 24});
    lblHeading->setAlignment(Qt::AlignCenter);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    // Makes the heading 1.15 times the inherited point size. For example, 9 pt becomes 10.35 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    lblHeading->setFont(bold);
    lblVersion = staticText(this, "lblVersion", offer.versionLine, {16, 86, 368, 20});
    lblVersion->setAlignment(Qt::AlignCenter);
    // Leading and trailing blank lines from the offer notes are trimmed before the notes are
    // wrapped into the 352 x 150 box.
    lblNotes = staticText(this, "lblNotes", offer.notes.trimmed(), {24, 114, 352, 150});
    lblNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotes->setWordWrap(true);

    chkSkip = new QCheckBox(update::texts::kSkipVersion, this);
    chkSkip->setObjectName(QStringLiteral("chkSkip"));
    chkSkip->setGeometry(24, 276, 352, 22);
    btnDownload = new QPushButton(update::texts::kDownload, this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setGeometry(24, 326, 240, 28);
    // As the default button, Download is triggered when Enter is pressed in the dialog.
    btnDownload->setDefault(true);
    btnCancel = new QPushButton(update::texts::kCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(276, 326, 100, 28);

    connect(btnDownload, &QPushButton::clicked, this, [this] { end(Download); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { end(Cancel); });
    connect(btnClose, &QAbstractButton::clicked, this, [this] { end(Close); });
}

void UpdateOfferDialog::end(Command command)
{
    // The checkbox is read at the moment of closing. The command is also passed to done(), so
    // exec() returns 1 to 3, and Download shares the value 1 with QDialog::Accepted.
    m_skip = chkSkip->isChecked();
    m_command = command;
    done(command);
}

void UpdateOfferDialog::reject()
{
    // Escape and any other reject are recorded as Cancel, not Close, and the skip box is still
    // read.
    end(Cancel);
}

void UpdateOfferDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The tile, used as a brush, fills the whole window. The header and the frame are then painted
    // over it.
    painter.fillRect(rect(), QBrush(pictures::offerBackgroundTile()));
    painter.drawPixmap(0, 0, m_header);
    pictures::paintOfferFrame(painter);
    painter.setPen(QColor(0x1d, 0x4b, 0x80));
    // adjusted(0, 0, -1, -1) keeps the 1-pixel outline inside the widget. For 400 x 370 it runs
    // from 0,0 to 399,369.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void UpdateOfferDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kDragBand) {
        m_dragging = true;
        // The offset from the window's top-left to the pointer. Example: pointer at 500,300 and
        // window at 450,280 give 50,20. A move to 600,350 then places the window at 550,330.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void UpdateOfferDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Moves only while the left button is held, so a stray move after a release that was missed
    // does not move the window.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void UpdateOfferDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends the drag, whatever button it is.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace bc
