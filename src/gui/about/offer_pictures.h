#pragma once

#include <QPixmap>

class QPainter;
class QRect;

namespace bc {

// The pictures of the update offer and the About box, drawn here rather than shipped.
namespace pictures {

QPixmap offerBackgroundTile();           // the window's background pattern
QPixmap offerHeader();                   // 400 x 40
void paintOfferFrame(QPainter &painter); // the top strip, the body and the bottom strip
// The close button's picture: normal, pressed, or with the focus.
enum class CloseState
{
    Normal,
    Pressed,
    Focused
};
QPixmap closeButton(CloseState state); // 19 x 19
QPixmap aboutPicture(int size);        // an archive box, size x size

} // namespace pictures

} // namespace bc
