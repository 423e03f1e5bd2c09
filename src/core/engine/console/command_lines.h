#pragma once

#include "core/engine/console/console_command.h"

#include <QString>
#include <QStringList>

namespace bc::console {

// The command lines handed to the console archiver. `programDir` is the program's own
// folder with its trailing "/"; every line starts with the archiver's full path in quotes.
// A password goes into the command's secret, never into its line: the line only names the
// descriptor the archiver reads it from ("--header-password-fd=3", or "--password-fd=3"
// where the add encrypts the data only).

// The folder of the running program with a trailing "/".
QString programFolder();

// `@"<path>"`: how a list file is named on a command line.
QString listFileArgument(const QString &listFilePath);

ConsoleCommand listCommandLine(const QString &programDir, const QString &archive,
                               const QString &password);

// One quoted path per name, each `<folder>/<name>`.
ConsoleCommand testCommandLine(const QString &programDir, const QString &folder,
                               const QStringList &names, const QString &password);

enum class ExtractPathMode
{
    FullPath,
    WithoutPath
};
enum class OverwriteMode
{
    Query,
    Overwrite,
    Skip,
    Rename
};

struct ExtractCommand
{
    QString archive;
    // Inserted unchanged: a list-file argument, one quoted name, one bare name, or empty
    // for the whole archive.
    QString files;
    QString target; // the staging folder
    QString password;
    ExtractPathMode pathMode = ExtractPathMode::FullPath;
    OverwriteMode overwrite = OverwriteMode::Query;
    bool assumeYes = false; // " -y": every extraction but the user's own from the dialog
};
ConsoleCommand extractCommandLine(const QString &programDir, const ExtractCommand &command);

enum class AddMode
{
    AddAndReplace,
    AddAndUpdate,
    Update,
    Sync
};
enum class CompressionLevel
{
    Fastest,
    Fast,
    Normal,
    Good,
    Best,
    Crazy
};
// The encryption list's entries by index; None when the list is off and has no selection.
enum class AddCipher
{
    None = -1,
    Best = 0,
    Strong = 1,
    Standard = 2,
    Fast = 3
};

struct AddCommand
{
    AddMode mode = AddMode::AddAndReplace;
    QString archive;
    QString listFileArgument; // `@"<path>"`, see listFileArgument()
    QString baseFolder;       // the folder the listed names are relative to
    QString innerFolder;      // the folder inside the archive; empty for a new archive
    CompressionLevel level = CompressionLevel::Normal;
    QString password; // trimmed here
    bool encryptFileNames = false;
    AddCipher cipher = AddCipher::None;
};
ConsoleCommand addCommandLine(const QString &programDir, const AddCommand &command);

struct AddOneFileCommand
{
    QString archive;
    QString file; // a single file name
    QString baseFolder;
    QString innerFolder;
    QString password; // trimmed here
};
ConsoleCommand addOneFileCommandLine(const QString &programDir, const AddOneFileCommand &command);

// Names relative to `folder` (the current folder inside the archive; empty at its root).
ConsoleCommand deleteCommandLine(const QString &programDir, const QString &archive,
                                 const QStringList &names, const QString &folder,
                                 const QString &password);

ConsoleCommand readCommentCommandLine(const QString &programDir, const QString &archive,
                                      const QString &commentFile, const QString &password);
ConsoleCommand writeCommentCommandLine(const QString &programDir, const QString &archive,
                                       const QString &commentFile, const QString &password);

} // namespace bc::console
