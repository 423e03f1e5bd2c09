/*
 * Starts the Qt application, shows the main window and runs its event loop.
 */
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bc::TfrmMainArch window;
    window.show();
    return app.exec();
}
