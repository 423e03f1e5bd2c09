#pragma once

#include <QDialog>

namespace bc {

struct OperationContext;

// The Test command: tests one archive through a TestJob under the progress window and
// shows the summary in the information window. An invisible form the main window owns.
class TestDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestDialog(const OperationContext &context, QWidget *parent = nullptr);

    // Tests folder/name with the password (empty for none). Does nothing while a test
    // runs: the console test leaves the main window usable, and two tests cannot share
    // the one progress window.
    void testArchive(const QString &folder, const QString &name, const QString &password);

private:
    const OperationContext &m_context;
    bool m_testing = false;
};

} // namespace bc
