#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace bc::platform {

// The shell verbs and program starts the program asks the desktop for. Every call starts
// the program detached and returns at once; true means the start was handed over.
class ShellLauncher
{
public:
    virtual ~ShellLauncher() = default;
    virtual bool open(const QString &path) = 0;             // verb "open": default handler
    virtual bool edit(const QString &path) = 0;             // verb "edit"
    virtual bool explore(const QString &folder) = 0;        // the folder in the file manager
    virtual bool openInTextEditor(const QString &path) = 0; // default app for text/plain
    virtual bool openWithChooser(const QString &path) = 0;  // let the user pick the program
    virtual bool runElevated(const QString &program, const QStringList &args) = 0; // pkexec
    // A web address in the user's browser. Callable from any thread.
    virtual bool openWebAddress(const QUrl &url) = 0;
};

// The process-wide instance: the one set by setShellLauncher, else the default (the
// desktop launcher once the program installed it, a launcher that needs no GUI before).
ShellLauncher &shellLauncher();
// Tests install a recording double; nullptr restores the default.
void setShellLauncher(ShellLauncher *l);
// The program installs its desktop launcher here at start; nullptr restores the built-in.
void setDefaultShellLauncher(ShellLauncher *l);
// Effective user id 0.
bool isUserAnAdmin();

} // namespace bc::platform
