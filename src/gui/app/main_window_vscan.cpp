#include "gui/app/main_window.h"

namespace bc {

void MainWindow::startVirusScan()
{
    // The scan window is being built; until then the command shows nothing.
}

} // namespace bc
