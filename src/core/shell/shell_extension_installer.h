#pragma once

#include "core/platform/registry.h"
#include "core/shell/shell_program.h"

#include <QString>

namespace bc::shell {

// The install keys: App Paths, the program key and the context-menu extension's class,
// written to and removed from the registry view of the machine (64-bit or 32-bit).
class ShellExtensionInstaller
{
public:
    explicit ShellExtensionInstaller(ShellProgram program);

    // App Paths key of the program (machine hive) and the user's program key. False when
    // the machine hive cannot be written (nothing is written then) or the user key fails.
    bool createStartUpKeys() const;
    // Registers (true) or removes (false) the context-menu extension's keys. Always true:
    // a key that cannot be written or deleted is skipped.
    bool registerShellExtension(bool install) const;
    // Removes the App Paths key and the machine hive's program key. True when every key
    // that existed was deleted; the 64-bit view deletes no key that has sub-keys.
    bool deleteMachineKeys() const;
    // Whether the user's program key exists; changes nothing.
    bool userKeyExists() const;

    QString appPathsKey() const;

private:
    platform::RegView view() const;
    bool deleteKeyInView(platform::Hive hive, const QString &path) const;

    ShellProgram m_program;
};

} // namespace bc::shell
