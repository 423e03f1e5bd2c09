#pragma once

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace bc {

namespace console {
class TExecThread;
}

// What the progress dialog calls when the user agrees to stop the running operation.
using CancelHook = std::function<void()>;

// Kills the console archiver run, if it still exists.
CancelHook KillConsoleRunner(QPointer<console::TExecThread> runner);

// Sets a library worker's kill flag; the worker checks it at its safe points.
CancelHook SetKillFlag(std::shared_ptr<std::atomic<bool>> flag);

} // namespace bc
