#pragma once

#include <QDialog>

namespace bc {

// The Test command: tests one archive through a TestJob under the progress window and
// shows the summary in the information window. An invisible form, kept as one of the
// application's forms so the main window can reach it.
class TestDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestDialog(QWidget *parent = nullptr);

    // Tests folder/name with the password (empty for none). Does nothing while a test
    // runs: the console test leaves the main window usable, and two tests cannot share
    // the one progress window.
    void TestingArch(const QString &folder, const QString &name, const QString &password);

private:
    bool m_testing = false;
};

} // namespace bc
