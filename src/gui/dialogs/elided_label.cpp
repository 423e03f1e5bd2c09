/*
 * Keeps the full text in QLabel and paints it elided in the middle at the current content width,
 * with the full text in the tooltip.
 */
#include "gui/dialogs/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace bc {

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    // QLabel::setText is not virtual, so the tooltip is set only when the call goes through an
    // ElidedLabel.
    setToolTip(text);
}

QString ElidedLabel::shownText() const
{
    // Worked out on every call, so a resize changes the shortening.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

bool ElidedLabel::event(QEvent *event)
{
    // Text set through a plain QLabel pointer has no tooltip of its own yet.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !text().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace bc
