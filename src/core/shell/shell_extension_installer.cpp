#include "core/shell/shell_extension_installer.h"

#include "core/settings/settings.h"
#include "core/shell/shell_names.h"
#include "core/util/path_utils.h"

namespace bc::shell {

using platform::Hive;
using platform::RegistryKey;
using platform::RegView;

ShellExtensionInstaller::ShellExtensionInstaller(ShellProgram program)
    : m_program(std::move(program))
{}

QString ShellExtensionInstaller::appPathsKey() const
{
    return kAppPathsKey + m_program.fileName();
}

RegView ShellExtensionInstaller::view() const
{
    return m_program.is64BitSystem ? RegView::View64 : RegView::View32;
}

bool ShellExtensionInstaller::deleteKeyInView(Hive hive, const QString &path) const
{
    // The 64-bit view's delete leaves a key with sub-keys alone; the 32-bit one takes the
    // whole tree, children first.
    return platform::deleteRegistryKey(hive, path, !m_program.is64BitSystem, view());
}

bool ShellExtensionInstaller::createStartUpKeys() const
{
    auto appPaths = RegistryKey::create(Hive::LocalMachine, appPathsKey(), view());
    if (!appPaths)
        return false;
    bool ok = appPaths->writeString(QString(), m_program.executable);
    ok = appPaths->writeString(QStringLiteral("Path"),
                               folderPathText(m_program.folderWithSeparator())) &&
         ok;
    if (!ok)
        return false;
    if (!RegistryKey::open(Hive::CurrentUser, kProgramKey))
        return RegistryKey::create(Hive::CurrentUser, kProgramKey).has_value();
    return true;
}

bool ShellExtensionInstaller::registerShellExtension(bool install) const
{
    const QString handler =
        QStringLiteral("\\shellex\\ContextMenuHandlers\\") + kContextMenuClassId;
    const QString allFiles = QStringLiteral("*") + handler;
    const QString folders = QStringLiteral("Folder") + handler;
    const QString classKey = QStringLiteral("CLSID\\") + kContextMenuClassId;
    const QString server = classKey + QStringLiteral("\\InProcServer32");
    if (install) {
        for (const QString &path : {allFiles, folders, classKey}) {
            if (auto key = RegistryKey::create(Hive::ClassesRoot, path, view()))
                key->writeString(QString(), kExtensionName);
        }
        if (auto key = RegistryKey::create(Hive::ClassesRoot, server, view())) {
            const QString dll = m_program.is64BitSystem ? kExtensionDll64 : kExtensionDll32;
            key->writeString(QString(), m_program.folderWithSeparator() + dll);
            key->writeString(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
        }
    } else {
        // The class key goes after its server key, so the 64-bit view removes both.
        for (const QString &path : {allFiles, folders, server, classKey})
            deleteKeyInView(Hive::ClassesRoot, path);
    }
    return true;
}

bool ShellExtensionInstaller::deleteMachineKeys() const
{
    bool result = true;
    // Looked up in the view they are written to: on a 32-bit system that view's keys are
    // not the native ones, and a key never found would never be removed.
    if (RegistryKey::open(Hive::LocalMachine, appPathsKey(), view()))
        result = deleteKeyInView(Hive::LocalMachine, appPathsKey());
    if (result && RegistryKey::open(Hive::LocalMachine, kProgramKey, view()))
        result = deleteKeyInView(Hive::LocalMachine, kProgramKey);
    return result;
}

bool ShellExtensionInstaller::userKeyExists() const
{
    return RegistryKey::open(Hive::CurrentUser, kProgramKey).has_value();
}

} // namespace bc::shell
