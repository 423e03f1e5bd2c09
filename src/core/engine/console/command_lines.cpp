/*
 * Builds the console archiver's command lines, each returned as a ConsoleCommand that pairs the
 * line with the password sent beside it. Paths go through quoteArgument() so splitCommandLine()
 * rebuilds them whole, and every switch text brings its own separating blanks.
 */
#include "core/engine/console/command_lines.h"

#include "core/util/path_utils.h"

#include "core/engine/console/command_line_split.h"
#include "core/platform/drives.h"

#include <QCoreApplication>

namespace bc::console {

namespace {

QString program(const QString &programDir)
{
    // programDir must already end with "/"; the program's path is quoted as one argument.
    return quoteArgument(programDir + QStringLiteral("arc"));
}

// " --header-password-fd=3" when there is a password: the switch that stood where " -hp<pwd>"
// stood, naming the descriptor the command's secret comes through.
QString passwordSwitch(const QString &password, bool encryptNames = true)
{
    // Without a password no switch is written and the secret stays empty.
    if (password.isEmpty())
        return {};
    // Only an add that leaves names unencrypted passes false and gets --password-fd; every other
    // line uses the default.
    return (encryptNames ? QStringLiteral(" --header-password-fd=")
                         : QStringLiteral(" --password-fd=")) +
           QString::number(kSecretDescriptor);
}

// " -ap"<inner>"" unless the folder inside the archive is its root.
QString innerFolderSwitch(const QString &inner)
{
    if (inner.isEmpty())
        return {};
    return QStringLiteral(" -ap") + quoteArgument(inner);
}

QString addModeText(AddMode mode)
{
    // AddAndReplace gives a, Update gives f, and AddAndUpdate and Sync both end at u: Sync has no
    // command letter of its own.
    switch (mode) {
    case AddMode::AddAndReplace:
        return QStringLiteral(" a ");
    case AddMode::Update:
        return QStringLiteral(" f ");
    case AddMode::AddAndUpdate:
    case AddMode::Sync:
        break;
    }
    return QStringLiteral(" u ");
}

QString levelText(CompressionLevel level)
{
    // Normal breaks to -m3; the other levels map in order to -m1, -m2, -m4, -m5 and -mx.
    switch (level) {
    case CompressionLevel::Fastest:
        return QStringLiteral(" -m1 ");
    case CompressionLevel::Fast:
        return QStringLiteral(" -m2 ");
    case CompressionLevel::Normal:
        break;
    case CompressionLevel::Good:
        return QStringLiteral(" -m4 ");
    case CompressionLevel::Best:
        return QStringLiteral(" -m5 ");
    case CompressionLevel::Crazy:
        return QStringLiteral(" -mx ");
    }
    return QStringLiteral(" -m3 ");
}

QString cipherText(AddCipher cipher)
{
    // None, or any value outside the four ciphers, adds no -ae switch.
    switch (cipher) {
    case AddCipher::None:
        break;
    case AddCipher::Best:
        return QStringLiteral(" -ae=aes:r100+serpent/cfb:r100+twofish:r100");
    case AddCipher::Strong:
        return QStringLiteral(" -ae=aes+serpent/cfb+twofish");
    case AddCipher::Standard:
        return QStringLiteral(" -ae=aes-256");
    case AddCipher::Fast:
        return QStringLiteral(" -ae=twofish-256");
    }
    return {};
}

QString overwriteText(OverwriteMode mode)
{
    // Rename breaks to a single blank, so no overwrite switch is written and the next switch stays
    // apart.
    switch (mode) {
    case OverwriteMode::Query:
        return QStringLiteral(" -op ");
    case OverwriteMode::Overwrite:
        return QStringLiteral(" -o+ ");
    case OverwriteMode::Skip:
        return QStringLiteral(" -o- ");
    case OverwriteMode::Rename:
        break;
    }
    return QStringLiteral(" ");
}

// The list-file argument between two further quotes, which cancel its own. A path with a
// blank would then fall apart into two arguments; such an argument goes in as its own
// quoting gives it.
QString wrappedListFileArgument(const QString &argument)
{
    // For @"/t/x.lst" the wrapped text "@"/t/x.lst"" splits to @/t/x.lst, the same as the argument
    // alone, so it is wrapped; for @"/t/a b.lst" the outer quotes cancel the inner ones, the blank
    // splits it in two, and it goes in as given.
    const QString wrapped = QLatin1Char('"') + argument + QLatin1Char('"');
    return splitCommandLine(wrapped) == splitCommandLine(argument) ? wrapped : argument;
}

} // namespace

QString programFolder()
{
    return excludeTrailingBackslashes(QCoreApplication::applicationDirPath()) + QLatin1Char('/');
}

QString listFileArgument(const QString &listFilePath)
{
    return QLatin1Char('@') + quoteArgument(listFilePath);
}

ConsoleCommand listCommandLine(const QString &programDir, const QString &archive,
                               const QString &password)
{
    return {program(programDir) + QStringLiteral(" l ") + quoteArgument(archive) +
                passwordSwitch(password),
            password};
}

ConsoleCommand testCommandLine(const QString &programDir, const QString &folder,
                               const QStringList &names, const QString &password)
{
    const QString base = excludeTrailingBackslashes(folder) + QLatin1Char('/');
    QString line = program(programDir) + QStringLiteral(" t ");
    for (const QString &name : names)
        line += QLatin1Char(' ') + quoteArgument(base + name);
    return {line + QStringLiteral(" -y -i2") + passwordSwitch(password), password};
}

ConsoleCommand extractCommandLine(const QString &programDir, const ExtractCommand &command)
{
    QString line = program(programDir);
    // FullPath extracts with x; WithoutPath with e.
    line += command.pathMode == ExtractPathMode::FullPath ? QStringLiteral(" x ")
                                                          : QStringLiteral(" e ");
    // files is inserted as given, after two blanks, so any quoting it needs is already in it.
    line += quoteArgument(command.archive) + QStringLiteral("  ") + command.files;
    // -dp and the quoted target form one argument: -dp"/s/t" splits to -dp/s/t.
    line += QStringLiteral(" -dp") + quoteArgument(command.target);
    line += passwordSwitch(command.password);
    line += overwriteText(command.overwrite) + QStringLiteral(" -i2 -sclUTF-16");
    // Only with assumeYes does the line end in -y.
    if (command.assumeYes)
        line += QStringLiteral(" -y");
    return {line, command.password};
}

ConsoleCommand addCommandLine(const QString &programDir, const AddCommand &command)
{
    QString line = program(programDir) + addModeText(command.mode) +
                   quoteArgument(command.archive) + QStringLiteral("  ") +
                   wrappedListFileArgument(command.listFileArgument);
    // At the root the list file holds full paths instead.
    if (!platform::isBareDriveRoot(command.baseFolder))
        line +=
            QStringLiteral(" -dp") + quoteArgument(excludeTrailingBackslashes(command.baseFolder));
    line += innerFolderSwitch(command.innerFolder);
    line += levelText(command.level) + QStringLiteral(" -y -i2 -sclUTF-16");
    // The trimmed password feeds both the switch and the secret, so a password of blanks only
    // counts as none.
    const QString password = command.password.trimmed();
    line += passwordSwitch(password, command.encryptFileNames);
    // The cipher switch goes last and is written even when the password is empty.
    return {line + cipherText(command.cipher), password};
}

ConsoleCommand addOneFileCommandLine(const QString &programDir, const AddOneFileCommand &command)
{
    // At a bare drive root the file is quoted with its full path and no -dp; elsewhere the bare
    // file name is quoted and -dp gives the base folder.
    const bool atRoot = platform::isBareDriveRoot(command.baseFolder);
    const QString base = excludeTrailingBackslashes(command.baseFolder);
    QString line = program(programDir) + QStringLiteral(" a ") + quoteArgument(command.archive) +
                   QStringLiteral("  ");
    if (atRoot) {
        line += quoteArgument(base + QLatin1Char('/') + command.file);
    } else {
        line += quoteArgument(command.file) + QStringLiteral(" -dp") + quoteArgument(base);
    }
    line += innerFolderSwitch(command.innerFolder);
    // No mode, level or cipher here: always command a, and the password switch keeps the default
    // header form.
    line += QStringLiteral(" -y -i2  -sclUTF-16");
    const QString password = command.password.trimmed();
    return {line + passwordSwitch(password), password};
}

ConsoleCommand deleteCommandLine(const QString &programDir, const QString &archive,
                                 const QStringList &names, const QString &folder,
                                 const QString &password)
{
    QString line = program(programDir) + QStringLiteral(" d ") + quoteArgument(archive);
    // Each name is quoted by itself and read relative to the -ap folder written after it.
    for (const QString &name : names)
        line += QLatin1Char(' ') + quoteArgument(name);
    line += innerFolderSwitch(excludeTrailingBackslashes(folder));
    return {line + QStringLiteral(" -y -i2") + passwordSwitch(password), password};
}

ConsoleCommand readCommentCommandLine(const QString &programDir, const QString &archive,
                                      const QString &commentFile, const QString &password)
{
    return {program(programDir) + QStringLiteral(" cw ") + quoteArgument(archive) +
                QLatin1Char(' ') + quoteArgument(commentFile) + QStringLiteral(" -y -i2") +
                passwordSwitch(password),
            password};
}

ConsoleCommand writeCommentCommandLine(const QString &programDir, const QString &archive,
                                       const QString &commentFile, const QString &password)
{
    // ch gets the comment file glued to -z as one argument.
    return {program(programDir) + QStringLiteral(" ch ") + quoteArgument(archive) +
                QStringLiteral(" -z") + quoteArgument(commentFile) + QStringLiteral(" -y -i2") +
                passwordSwitch(password),
            password};
}

} // namespace bc::console
