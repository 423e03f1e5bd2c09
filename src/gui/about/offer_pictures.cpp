/*
 * Draws the pictures for the update offer and the About box in code with QPainter. They are a
 * small tile for the background, a gradient header strip, the framed body (painted straight onto
 * the caller's painter), the close button in three states and a box picture at any size. Each
 * pixmap function builds a new pixmap on every call, so the offer dialog keeps its header from
 * construction. The frame coordinates fit inside the 400-pixel width of the header and start below
 * its 40 rows. Four colour constants are shared by the functions.
 */
#include "gui/about/offer_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace bc::pictures {

namespace {

const QColor kBlue(0x2f, 0x6f, 0xb3);
const QColor kDeepBlue(0x1d, 0x4b, 0x80);
const QColor kPaper(0xf7, 0xf9, 0xfc);
const QColor kLine(0xb9, 0xc8, 0xdb);

} // namespace

QPixmap offerBackgroundTile()
{
    // An 8 x 8 tile with one diagonal line. Used as a brush, it repeats across a window of any
    // size.
    QPixmap tile(8, 8);
    tile.fill(QColor(0xe9, 0xef, 0xf6));
    QPainter p(&tile);
    p.setPen(QColor(0xdc, 0xe5, 0xf0));
    p.drawLine(0, 7, 7, 0);
    return tile;
}

QPixmap offerHeader()
{
    // The pixmap's pixels start undefined. The gradient fillRect below covers the whole rect, so
    // no fill() is needed first.
    QPixmap header(400, 40);
    QPainter p(&header);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, kBlue);
    g.setColorAt(1, kDeepBlue);
    p.fillRect(header.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // A translucent line on row 39, the last of the 40 rows.
    p.drawLine(0, 39, 399, 39);
    return header;
}

void paintOfferFrame(QPainter &painter)
{
    // Top strip 384 x 4 at 8,46; the body 384 x 258 at 8,50; bottom strip 384 x 6 at 8,308.
    painter.fillRect(QRect(8, 46, 384, 4), kLine);
    painter.fillRect(QRect(8, 50, 384, 258), kPaper);
    painter.setPen(kLine);
    // The side lines sit on the body's first and last columns (8 and 8 + 384 - 1 = 391). They stop
    // at row 307, just above the bottom strip at row 308.
    painter.drawLine(8, 50, 8, 307);
    painter.drawLine(391, 50, 391, 307);
    painter.fillRect(QRect(8, 308, 384, 6), kLine);
}

QPixmap closeButton(CloseState state)
{
    QPixmap pixmap(19, 19);
    // Cleared to transparent first, because the rounded corners leave pixels that the face does
    // not paint.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed is checked before focused. The normal face is a translucent white, so the header
    // shows through it.
    QColor face = state == CloseState::Pressed   ? QColor(0xa3, 0x1f, 0x1f)
                  : state == CloseState::Focused ? QColor(0xd9, 0x3b, 0x3b)
                                                 : QColor(255, 255, 255, 40);
    p.setBrush(face);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    // The half-pixel offset centres the 1-pixel pen on whole pixels, so the 18 x 18 outline fits
    // inside the 19 x 19 pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 18, 18), 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // When pressed, both strokes of the cross move one pixel down and right, so the button looks
    // pushed in.
    const qreal shift = state == CloseState::Pressed ? 1 : 0;
    p.drawLine(QPointF(6 + shift, 6 + shift), QPointF(13 + shift, 13 + shift));
    p.drawLine(QPointF(13 + shift, 6 + shift), QPointF(6 + shift, 13 + shift));
    return pixmap;
}

QPixmap aboutPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything after this is drawn in a 128 x 128 design space and scaled. For size 64, each
    // coordinate and pen width is halved.
    p.scale(size / 128.0, size / 128.0);
    // A box with a zip running down its lid.
    QLinearGradient body(0, 40, 0, 120);
    body.setColorAt(0, QColor(0xd9, 0xa4, 0x5b));
    body.setColorAt(1, QColor(0xa8, 0x70, 0x2c));
    p.setPen(QPen(QColor(0x6b, 0x43, 0x14), 3));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(14, 44, 100, 74), 8, 8);
    QLinearGradient lid(0, 18, 0, 48);
    lid.setColorAt(0, QColor(0xf0, 0xc2, 0x7d));
    lid.setColorAt(1, QColor(0xd1, 0x97, 0x4a));
    p.setBrush(lid);
    p.drawRoundedRect(QRectF(8, 20, 112, 30), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3a, 0x3a));
    // The dark tape of the zip, 12 units wide (x 58 to 70), from the top of the lid to near the
    // bottom of the body.
    p.drawRect(QRectF(58, 20, 12, 98));
    p.setBrush(QColor(0xc8, 0xc8, 0xc8));
    // The teeth are 8 units apart, for y = 24, 32, ..., 112. y % 16 is nonzero at 24, 40, ..., so
    // those teeth go at x 58 and the rest at x 64, and the teeth alternate between the halves of
    // the tape.
    for (int y = 24; y < 114; y += 8)
        p.drawRect(QRectF(y % 16 ? 58 : 64, y, 6, 4));
    // The slider is drawn last so that it covers the teeth under it.
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(54, 58, 20, 26), 4, 4);
    return pixmap;
}

} // namespace bc::pictures
