#include "gui/app/main_window.h"

namespace bc {

void MainWindow::setUpDragAndDrop()
{
    // Drag and drop is being built; until then the window neither starts nor takes drops.
}

} // namespace bc
