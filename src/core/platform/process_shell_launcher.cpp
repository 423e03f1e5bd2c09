/*
 * Opens files, folders and web addresses with desktop applications by starting detached processes.
 * The default application for a MIME type is tried first, and xdg-open is the fallback. Console
 * programs are wrapped in a terminal, and elevation goes through pkexec.
 */
#include "core/platform/process_shell_launcher.h"

#include "core/platform/logging.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace bc::platform {

namespace {

bool startDetached(const QString &program, const QStringList &args)
{
    const QString resolved = QStandardPaths::findExecutable(program);
    // Programs not found on PATH run only when given as an absolute path. Otherwise the call fails
    // without starting anything.
    const QString command =
        resolved.isEmpty() && QFileInfo(program).isAbsolute() ? program : resolved;
    if (command.isEmpty())
        return false;
    const bool started = QProcess::startDetached(command, args);
    if (!started)
        qCDebug(lcBrindlecap) << "could not start" << command << args;
    return started;
}

} // namespace

QString ProcessShellLauncher::mimeTypeOf(const QString &path)
{
    // Directories get "inode/directory" explicitly rather than through the MIME database.
    if (QFileInfo(path).isDir())
        return QStringLiteral("inode/directory");
    return QMimeDatabase().mimeTypeForFile(path).name();
}

bool ProcessShellLauncher::launch(const DesktopEntry &entry, const QStringList &files)
{
    const QStringList command = commandLineFor(entry, files);
    if (command.isEmpty())
        return false;
    if (!entry.terminal)
        return startDetached(command.front(), command.mid(1));
    // A console program needs a terminal window around it.
    if (!QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty())
        return startDetached(QStringLiteral("x-terminal-emulator"),
                             QStringList{QStringLiteral("-e")} + command);
    // Without x-terminal-emulator, the desktop id is passed to gtk-launch instead: "foo.desktop"
    // becomes "foo".
    return startDetached(QStringLiteral("gtk-launch"),
                         QStringList{QFileInfo(entry.id).completeBaseName()} + files);
}

bool ProcessShellLauncher::openWithDefaultApplication(const QString &path, const QString &mimeType)
{
    // Falls back to xdg-open when there is no default application or it fails to start.
    if (const auto app = defaultApplicationFor(mimeType); app && launch(*app, {path}))
        return true;
    return startDetached(QStringLiteral("xdg-open"), {path});
}

bool ProcessShellLauncher::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return openWithDefaultApplication(path, mimeTypeOf(path));
}

bool ProcessShellLauncher::edit(const QString &path)
{
    return open(path);
}

bool ProcessShellLauncher::explore(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    return openWithDefaultApplication(folder, QStringLiteral("inode/directory"));
}

bool ProcessShellLauncher::openInTextEditor(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (const auto app = defaultApplicationFor(QStringLiteral("text/plain")))
        return launch(*app, {path});
    // The desktop may know a default that lives outside the files read above.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // Waits at most 2000 ms. A timeout, a nonzero exit or empty output gives false.
    if (query.waitForFinished(2000) && query.exitCode() == 0) {
        const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        if (!id.isEmpty())
            return startDetached(QStringLiteral("gtk-launch"),
                                 {QFileInfo(id).completeBaseName(), path});
    }
    return false;
}

bool ProcessShellLauncher::openWithChooser(const QString &path)
{
    return open(path);
}

bool ProcessShellLauncher::runElevated(const QString &program, const QStringList &args)
{
    // Already the administrator: nothing to ask for.
    if (isUserAnAdmin())
        return startDetached(program, args);
    const QString resolved = QStandardPaths::findExecutable(program);
    if (resolved.isEmpty())
        return false;
    // pkexec receives the resolved absolute path rather than the bare program name.
    return startDetached(QStringLiteral("pkexec"), QStringList{resolved} + args);
}

bool ProcessShellLauncher::openWebAddress(const QUrl &url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // The scheme selects the handler type: "https" gives "x-scheme-handler/https".
    const QString handler = QStringLiteral("x-scheme-handler/") + url.scheme();
    if (const auto app = defaultApplicationFor(handler); app && launch(*app, {address}))
        return true;
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Starts xdg-open directly, so a failure here is not logged.
    return !xdgOpen.isEmpty() && QProcess::startDetached(xdgOpen, {address});
}

} // namespace bc::platform
