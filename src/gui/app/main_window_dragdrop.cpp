/*
 * Creates the drag-and-drop handler for the window and routes the Ctrl+C extract action to its
 * copySelection slot.
 */
#include "gui/app/main_window.h"

#include "gui/dragdrop/drag_drop_handler.h"

#include <QAction>

namespace bc {

void MainWindow::setUpDragAndDrop()
{
    m_dragDrop = new DragDropHandler(*this);
    connect(action(QStringLiteral("ExtractForCtrlV")), &QAction::triggered, m_dragDrop,
            &DragDropHandler::copySelection);
}

} // namespace bc
