#pragma once

#include "core/vscan/scan_task.h"

#include <QObject>
#include <QString>

namespace bc::vscan {

// What the scan tells a window. Emitted from job and scheduler threads; a window
// connected from its own thread receives them queued, and every task carried keeps the
// task alive until the signal has been handled.
class ScanEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // No file is being sent any more.
    void idle();
    // An upload of this task starts.
    void fileStarted(bc::vscan::ScanTaskPtr task);
    // Rows changed: 0 repaint, 1 an upload is about to start, 2 results arrived.
    void refresh(int what);
    // Progress of the file being sent, 0..100.
    void progress(int percent);
    // Bring this task's row into view.
    void showTask(bc::vscan::ScanTaskPtr task);
    // Transfer figures of this task changed.
    void transfer(bc::vscan::ScanTaskPtr task);
    // This task's engine lists changed.
    void results(bc::vscan::ScanTaskPtr task);
    // A request found no connection.
    void netProblem();
    // A task list gained tasks or was cleared.
    void tasksChanged();
    // A message the window shows for a while in its notice panel (for example why
    // nothing is sent).
    void notice(const QString &text);
};

} // namespace bc::vscan
