#include "core/dialogs/worker_wait.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace bc {

void WaitForWorkerServingEvents(const QPointer<QThread> &worker)
{
    // Polling instead of waiting for the finished signal: a signal already handled by an
    // inner event loop would be missed.
    constexpr int kSliceMs = 20;
    while (worker && !worker->wait(kSliceMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMs);
}

} // namespace bc
