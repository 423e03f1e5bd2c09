/*
 * Paints every scan tree cell by hand rather than through the style. It reads the row kind, icon,
 * text and transfer percentage from ScanTreeModel's roles. Selection is looked up in the given
 * selection model instead of the option's state, so the highlight lands on the file's name cell
 * even when only one of its engine rows is selected. Each cell ends with light grid lines on its
 * bottom and right edges.
 */
#include "gui/vscan/scan_row_delegate.h"

#include "gui/vscan/scan_tree_model.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>

namespace bc {

namespace {

constexpr int kTextIndent = 2;
constexpr int kIconSize = 16;

} // namespace

ScanRowDelegate::ScanRowDelegate(QItemSelectionModel *selection, QObject *parent)
    : QStyledItemDelegate(parent), m_selection(selection)
{}

// Without a selection model nothing is marked; otherwise the file's own row or any of its engine
// rows being selected marks it.
bool ScanRowDelegate::fileRowMarked(const QModelIndex &index) const
{
    if (!m_selection)
        return false;
    // Selection is checked by row, so column 0's index supplies the row and parent whichever
    // column is being painted.
    const QModelIndex file = index.siblingAtColumn(0);
    if (m_selection->isRowSelected(file.row(), file.parent()))
        return true;
    const QAbstractItemModel *model = index.model();
    for (int i = 0, n = model->rowCount(file); i < n; ++i)
        if (m_selection->isRowSelected(i, file))
            return true;
    return false;
}

void ScanRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // save and restore keep this cell's pen and font from leaking into the next cell.
    painter->save();
    const bool fileRow = index.data(ScanTreeModel::IsFileRowRole).toBool();
    const QRect cell = option.rect;
    QColor background = Qt::white;
    if (fileRow && index.column() == 0 && fileRowMarked(index))
        background = QApplication::palette().color(QPalette::ToolTipBase);
    painter->fillRect(cell, background);

    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    if (index.column() == 0) {
        QRect textRect = cell.adjusted(kTextIndent, 0, 0, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            // Centred vertically: in a 20-pixel cell the icon's top sits 2 pixels down.
            const QRect iconRect(textRect.left(), cell.top() + (cell.height() - kIconSize) / 2,
                                 kIconSize, kIconSize);
            icon.paint(painter, iconRect);
            // With the cell at x 0, the icon covers 2..17 and the text starts at 20.
            textRect.setLeft(iconRect.right() + 1 + kTextIndent);
        }
        const QString shown =
            option.fontMetrics.elidedText(text, Qt::ElideMiddle, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    } else {
        const QVariant percent = index.data(ScanTreeModel::TransferRole);
        if (percent.isValid()) {
            // Clamped to 0..100 first; a 90-pixel cell at 50 percent gets a 45-pixel bar.
            const int width = cell.width() * qBound(0, percent.toInt(), 100) / 100;
            painter->fillRect(QRect(cell.left(), cell.top(), width, cell.height()), barColour());
        }
        // Drawn after the bar so the percentage stays readable on top of it.
        painter->drawText(cell, Qt::AlignCenter, text);
    }
    // The tree's grid lines.
    painter->setPen(QColor(0xE0, 0xE0, 0xE0));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
}

} // namespace bc
