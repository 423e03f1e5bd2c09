/*
 * Declares the program's main window, a QMainWindow with only a constructor.
 */
#pragma once

#include <QMainWindow>

namespace bc {

class TfrmMainArch : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMainArch(QWidget *parent = nullptr);
};

} // namespace bc
