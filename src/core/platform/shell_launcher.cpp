/*
 * Picks the process-wide shell launcher in three tiers: the override, else the installed default,
 * else a built-in process launcher. Both pointers are atomics, so any thread may read or swap
 * them; neither is ever deleted here, so callers keep ownership.
 */
#include "core/platform/shell_launcher.h"

#include "core/platform/process_shell_launcher.h"

#include <atomic>
#include <unistd.h>

namespace bc::platform {

namespace {

std::atomic<ShellLauncher *> g_override{nullptr};
std::atomic<ShellLauncher *> g_default{nullptr};

ShellLauncher &builtInLauncher()
{
    // Function-local static, so it is built on first fallback only, and thread-safely.
    static ProcessShellLauncher launcher;
    return launcher;
}

} // namespace

ShellLauncher &shellLauncher()
{
    if (ShellLauncher *l = g_override.load())
        return *l;
    if (ShellLauncher *l = g_default.load())
        return *l;
    return builtInLauncher();
}

void setShellLauncher(ShellLauncher *l)
{
    g_override.store(l);
}

void setDefaultShellLauncher(ShellLauncher *l)
{
    g_default.store(l);
}

bool isUserAnAdmin()
{
    return ::geteuid() == 0;
}

} // namespace bc::platform
