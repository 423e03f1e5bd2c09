/*
 * A box in tooltip colours, centred over its parent. showNotice hides it with a single-shot timer,
 * while showError stops that timer and installs an application-wide event filter, so the next key
 * press or click elsewhere in the same window hides it. place sizes the box to the text's one-line
 * width, bounded by a minimum and by the parent's width, and takes the height from the wrapped
 * layout. paintEvent wraps the text again at the same width and draws it centred. hideEvent drops
 * both the filter and the timer, so every way of hiding clears them.
 */
#include "gui/app/message_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace bc {

namespace {

// The box is at least kMinWidth by kMinHeight. kTextMargin pads the text on each side, and
// kWindowMargin keeps the box off the parent's edges.
constexpr int kMinWidth = 252;
constexpr int kTextMargin = 12;
constexpr int kMinHeight = 41;
constexpr int kWindowMargin = 8;

// Lines are centred and break at word boundaries; a word breaks inside only when it alone is wider
// than the line.
QTextOption wrapping()
{
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of at most width; returns the total height.
qreal layOut(QTextLayout &layout, int width)
{
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal height = 0;
    // createLine returns an invalid line once all the text is placed. Each line is set under the
    // one before, so height is the running total.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

int wrappedTextHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    return qCeil(layOut(layout, width));
}

// With wrapping off and a line width of 1e6, naturalTextWidth is the width of the whole text. When
// no line can be created the width is 0 and the result is 1.
int oneLineTextWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
    layout.endLayout();
    // Rounded up, so that laying the text out in this width never breaks it.
    return qCeil(width) + 1;
}

MessagePanel::MessagePanel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFrameShape(QFrame::Box);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrMsg"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void MessagePanel::showNotice(const QString &text, int showTimeMs)
{
    m_error = false;
    showText(text);
    m_timer->start(showTimeMs);
}

void MessagePanel::showError(const QString &text)
{
    m_timer->stop();
    m_error = true;
    showText(text);
    // Whatever the user does next in this window also puts the error away.
    qApp->installEventFilter(this);
}

void MessagePanel::showText(const QString &text)
{
    // The filter is removed first, so a notice that replaces an error stops dismissing on any
    // click. showError installs the filter again only after this returns.
    qApp->removeEventFilter(this);
    setText(text);
    place();
    show();
    raise();
}

int MessagePanel::textWidthFor(int panelWidth) const
{
    return std::max(1, panelWidth - 2 * kTextMargin);
}

void MessagePanel::place()
{
    const QWidget *client = parentWidget();
    if (!client)
        return;
    // room never drops below kMinWidth, even in a narrow parent. Example: a 400-pixel line gives a
    // wanted width of 424, and in a 600-wide parent room is 584, so the width is 424. In a
    // 300-wide parent room is 284, and the text wraps in 260.
    const int room = std::max(kMinWidth, client->width() - 2 * kWindowMargin);
    const int wanted = oneLineTextWidth(text(), font()) + 2 * kTextMargin;
    const int width = std::min(std::max(wanted, kMinWidth), room);
    const int height = std::max(kMinHeight, wrappedTextHeight(text(), font(), textWidthFor(width)) +
                                                2 * kTextMargin);
    setFixedSize(width, height);
    // Only the vertical position is kept at 0 or more; the box is centred horizontally as
    // computed.
    move((client->width() - width) / 2, std::max(0, (client->height() - height) / 2));
}

void MessagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    QTextLayout layout(text(), font());
    const int width = textWidthFor(this->width());
    const qreal height = layOut(layout, width);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(kTextMargin, (this->height() - height) / 2));
}

void MessagePanel::mousePressEvent(QMouseEvent *event)
{
    hide();
    event->accept();
}

void MessagePanel::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    m_timer->stop();
    QLabel::hideEvent(event);
}

bool MessagePanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Events for widgets in other windows are ignored, as are events on the panel itself, whose
    // click mousePressEvent handles.
    if (!widget || widget->window() != window() || widget == this)
        return false;
    hide();
    // Escape only dismisses; any other key or click goes on to do its work.
    return type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

} // namespace bc
