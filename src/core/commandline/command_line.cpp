/*
 * Turns the argument list into a StartRequest by comparing the lower-cased first argument with
 * fixed switches. Each small helper builds one kind of request, and the list-file switches hand
 * argument 2 to the list-file readers along with the environment's folders. Anything that is not a
 * switch goes to fileArguments with every argument after the program.
 */
#include "core/commandline/command_line.h"

#include "core/commandline/argument_paths.h"
#include "core/commandline/command_line_texts.h"
#include "core/commandline/file_arguments.h"
#include "core/commandline/help_text.h"
#include "core/commandline/list_file_location.h"
#include "core/commandline/list_file_requests.h"
#include "core/settings/working_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace bc::commandline {

namespace {

StartRequest installer(InstallerSwitch which)
{
    StartRequest request;
    request.action = StartAction::Installer;
    request.installer = which;
    return request;
}

StartRequest associations(const QStringList &arguments)
{
    StartRequest request;
    request.action = StartAction::Associations;
    // "-ext" alone makes three arguments impossible, so it is the first start; with a third
    // argument, that argument carries the checks as text.
    request.associationsFirstStart = arguments.size() < 3;
    if (!request.associationsFirstStart)
        request.associationChecks = arguments.at(2);
    return request;
}

StartRequest printing(StartAction action, const QString &text)
{
    StartRequest request;
    request.action = action;
    request.message = text;
    return request;
}

StartRequest extractHere(const QStringList &paths, const CommandLineEnvironment &env)
{
    // An empty list ends with the usage exit status rather than starting anything.
    if (paths.isEmpty())
        return endWithError(CommandLine::tr("--extract-here needs the archives to extract."),
                            kExitUsage);
    StartRequest request;
    request.action = StartAction::ExtractHere;
    // Each archive is only made absolute here; whether it exists is checked when it is extracted.
    for (const QString &path : paths)
        request.files << absoluteArgumentPath(path, env.currentFolder);
    return request;
}

QString programName(const QStringList &arguments)
{
    // The base name of argument 0, with a fixed name used when there is no argument 0 or it ends
    // in a separator.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("brindlecap") : name;
}

} // namespace

CommandLineEnvironment CommandLineEnvironment::ofThisProcess()
{
    CommandLineEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath();
    env.currentFolder = QDir::currentPath();
    env.listFileFolder = shellListFileFolder();
    env.viewFolder = bc::viewFolder(privateUserTmpDir());
    return env;
}

QString asciiLower(const QString &text)
{
    QString lower = text;
    // Only A-Z are lowered, so matching the switches never depends on the locale's case rules, and
    // non-ASCII letters stay as given.
    for (QChar &c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

StartRequest parseCommandLine(const QStringList &arguments, const CommandLineEnvironment &env)
{
    // With no argument 1 this is empty, which matches no switch; fileArguments then gets an empty
    // list and returns a default request.
    const QString first = arguments.size() > 1 ? asciiLower(arguments.at(1)) : QString();
    const bool hasSecond = arguments.size() > 2;
    const QStringList rest = arguments.mid(2);

    if (first == u"-install")
        return installer(InstallerSwitch::Install);
    if (first == u"-shellreg")
        return installer(InstallerSwitch::ShellReg);
    if (first == u"-uninstall")
        return installer(InstallerSwitch::Uninstall);
    if (first == u"-dllclean")
        return installer(InstallerSwitch::DllClean);
    // "-add" without a path gives a default request, while "-open" and "-extract" without one end
    // silently.
    if (first == u"-add")
        return hasSecond ? addFromListFile(arguments.at(2), env) : StartRequest{};
    if (first == u"-open") {
        if (!hasSecond)
            return printing(StartAction::EndSilently, {});
        return openFromListFile(arguments.at(2), env);
    }
    if (first == u"-extract") {
        if (!hasSecond)
            return printing(StartAction::EndSilently, {});
        return extractFromListFile(arguments.at(2), env);
    }
    if (first == u"-ext")
        return associations(arguments);
    if (first == u"--help")
        return printing(StartAction::PrintHelp, helpText(programName(arguments)));
    if (first == u"--version")
        return printing(StartAction::PrintVersion, versionText());
    if (first == u"--extract-here")
        return extractHere(rest, env);
    if (first == u"--add-to")
        return fileArguments(rest, FileArgumentMode::AddTo, env);
    // Plain mode gets the first argument too, so a single "a.zip" opens that archive.
    return fileArguments(arguments.mid(1), FileArgumentMode::Plain, env);
}

} // namespace bc::commandline
