/*
 * Builds cancel hooks as lambdas that hold their target; when called, each hook acts only if that
 * target still exists.
 */
#include "core/dialogs/cancel_hooks.h"

#include "core/archive/console/exec_thread.h"

namespace bc {

CancelHook KillConsoleRunner(QPointer<console::TExecThread> runner)
{
    return [runner] {
        if (runner)
            runner->Kill();
    };
}

CancelHook SetKillFlag(std::shared_ptr<std::atomic<bool>> flag)
{
    return [flag = std::move(flag)] {
        if (flag)
            flag->store(true);
    };
}

} // namespace bc
