#pragma once

#include "core/browse/listing_types.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bc::commandline {

// What the command line asks the program to do at start.
enum class StartAction
{
    NormalStart,          // the main window in startFolder (when set)
    OpenArchive,          // the main window opens startArchive on its first activation
    AddOnStart,           // "-add": the main window shows the add dialog modally first
    AddWithoutMainWindow, // file arguments, --add-to: only the add dialog, not modal
    ExtractOnStart,       // "-extract": the main window shows the extract dialog modally first
    Installer,            // one of the installer switches; see installer
    Associations,         // "-ext": the file-association manager
    PrintHelp,            // print message and end
    PrintVersion,         // print message and end
    ExtractHere,          // --extract-here: extract `files`, each next to itself
    EndSilently,          // nothing to do ("-open" or "-extract" without a request)
    EndWithError,         // show message and end with exitStatus
};

enum class InstallerSwitch
{
    Install,   // "-install"
    ShellReg,  // "-shellreg"
    Uninstall, // "-uninstall"
    DllClean,  // "-dllclean"
};

// One entry the add dialog lists: a name relative to the base folder.
struct ListedItem
{
    QString name;
    bool isFolder = false;

    bool operator==(const ListedItem &) const = default;
};

// The add dialog's fields.
struct AddRequest
{
    QString archiveName; // the archive edit's text
    bool newArchive = true;
    QString baseFolder;  // the folder the items are relative to
    QString innerFolder; // the folder inside the archive; always empty here
    QList<ListedItem> items;
    QString listArgument; // the archiver's list argument: @"<list file>"
    // Index in archiveTypeList() (the full type list); -1: no type selected.
    int typeIndex = 0;
    bool openedFromShell = true;

    OwningList<ViewRow> selection() const;
};

// The extract dialog's fields.
struct ExtractDialogRequest
{
    QString archive; // full path; the archive edit and its browse button are enabled
    QString folder;  // the folder the proposed destination is made in
};

struct StartRequest
{
    StartAction action = StartAction::NormalStart;
    // The folder the main window starts in, with its trailing separator; empty: the usual.
    QString startFolder;
    QString startArchive; // OpenArchive: the archive's full path
    InstallerSwitch installer = InstallerSwitch::Install;
    // "-ext": first-start mode, or the check boxes from a string of "1" and "0".
    bool associationsFirstStart = true;
    QString associationChecks;
    AddRequest add;               // AddOnStart, AddWithoutMainWindow
    ExtractDialogRequest extract; // ExtractOnStart
    QStringList files;            // ExtractHere: the archives, full paths
    QString message;              // PrintHelp, PrintVersion, EndWithError: the text
    int exitStatus = 0;           // for the actions that end the program

    // True when the main window is neither shown nor run: the program does its work (or
    // shows its one dialog) and ends.
    bool endsBeforeRun() const;
    // The dialog the main window shows on its first activation.
    StartTask startTask() const;
};

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1; // a refused request, an archive not extracted
inline constexpr int kExitUsage = 2;   // an option without the files it needs

} // namespace bc::commandline
