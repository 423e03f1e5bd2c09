#pragma once

#include "core/browse/listing_types.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QDrag;
class QDropEvent;
class QMouseEvent;

namespace bc {

class DeferredFileMimeData;
class MainWindow;
struct FolderNode;

// Drag and drop and the clipboard of the main window: entries dragged out of the grid
// (extracted only when a target asks for them), Copy of archive entries to the clipboard,
// files dropped on the window or the folder tree.
class DragDropHandler : public QObject
{
    Q_OBJECT
public:
    explicit DragDropHandler(MainWindow &window);
    ~DragDropHandler() override;

    // Runs a started drag until it ends and returns what the target did; by default
    // QDrag::exec. Tests put a target of their own here.
    std::function<Qt::DropAction(QDrag &drag)> runDrag;

    // Copy: the selected entries of the open archive are extracted and put on the
    // clipboard as files. Nothing in the file-system view.
    void copySelection();
    bool isDragging() const { return m_drag != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DragSession;

    bool gridMouseEvent(QMouseEvent *event);
    void startDragOut();
    bool extractForDrag(DragSession &session);
    bool cancelEvent(QEvent *event);

    bool windowDragEvent(QEvent *event);
    void dropOnWindow(const QStringList &paths, QPoint pos);
    bool inTopBand(QPoint pos) const;

    bool treeDragEvent(QEvent *event);
    FolderNode *dropTargetNode(QPoint pos) const;
    void dropOnTree(QDropEvent *event, FolderNode *node);

    MainWindow &w;
    QWidget *m_gridViewport = nullptr;
    QWidget *m_treeViewport = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    std::shared_ptr<DragSession> m_drag; // the drag whose loop runs
    QObject *m_cancelFilter = nullptr;   // on the application while a drag runs
};

} // namespace bc
