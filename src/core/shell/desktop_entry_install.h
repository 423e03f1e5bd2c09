#pragma once

#include "core/shell/shell_program.h"

#include <QString>
#include <QStringList>

namespace bc::shell {

// The program's desktop entry: what a file manager shows for it, the archive types it
// opens, and the "Extract here" and "Add to archive" actions.

// The entry's text, starting `program` (a bare name, or an absolute path that is
// quoted as the Exec rules want). `installerMark` tags the copy "-install" writes, so
// "-uninstall" removes that copy and never a packaged one.
QString desktopEntryText(const QString &program, bool installerMark);
// The MIME types of every archive extension, each once, in table order.
QStringList archiveMimeTypes();

// Where "-install" puts the entry: the user's applications folder, or for root the
// system-wide one ($XDG_DATA_DIRS' first folder, /usr/local/share by default).
QString userApplicationsFolder();
QString systemApplicationsFolder();
QString installFolderForThisUser();

// Writes the entry for `program` and refreshes the folder's MIME cache. False when the
// program's path cannot stand in an entry (control characters) or the file cannot be
// written.
bool installDesktopEntry(const ShellProgram &program);
// Removes the entries "-install" wrote (user and system folder); others stay.
bool removeInstalledDesktopEntries();

} // namespace bc::shell
