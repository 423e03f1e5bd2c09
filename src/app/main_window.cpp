/*
 * Gives the main window its object name, title and an initial size of 827 by 565.
 */
#include "app/main_window.h"

namespace bc {

TfrmMainArch::TfrmMainArch(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMainArch"));
    setWindowTitle(QStringLiteral("Brindlecap"));
    resize(827, 565);
}

} // namespace bc
