#pragma once

#include <QStyledItemDelegate>

class QItemSelectionModel;

namespace bc {

// Paints the scan window's rows itself, black on white: a file's name on the hint colour
// while it or one of its engine rows is selected (the tree highlights nothing), and in
// the state column either the state's word or, during a transfer, a green bar with the
// percentage over it.
class ScanRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ScanRowDelegate(QItemSelectionModel *selection, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The colour of the transfer bar.
    static QColor barColour() { return QColor(0xC0, 0xDC, 0xC0); }

private:
    bool fileRowMarked(const QModelIndex &index) const;

    QItemSelectionModel *m_selection;
};

} // namespace bc
