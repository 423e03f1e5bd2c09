#pragma once

#include <QPointer>
#include <QThread>

namespace bc {

// Waits on the GUI thread until a worker has finished (or deleted itself), serving events
// meanwhile: the worker may be blocked sending a message to a window of this thread.
void WaitForWorkerServingEvents(const QPointer<QThread> &worker);

} // namespace bc
