/*
 * Builds the program's desktop entry text, and installs or removes it in an applications folder
 * chosen by the effective user. The Exec value is escaped in two layers: first the Exec quoting
 * rules, then the desktop file's string escapes. The MimeType list comes from the fixed
 * extension-to-type table. installDesktopEntry writes the entry in one step with the installer
 * mark, and removeInstalledDesktopEntries deletes only files that carry that mark. Both refresh
 * the folder's MIME cache when the update tool can be found.
 */
#include "core/shell/desktop_entry_install.h"

#include "core/platform/shell_launcher.h"
#include "core/shell/extension_mime_types.h"
#include "core/shell/shell_names.h"
#include "core/util/archive_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace bc::shell {

namespace {

// Matched as a whole line when removing, so a packaged entry without this exact line is never
// deleted.
const QString kInstallerMark = QStringLiteral("X-Brindlecap-Installed=true");

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        // Rejects C0 controls, tab included, and DEL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// One Exec argument: bare when it holds nothing the Exec rules reserve, else quoted with
// `"`, backtick, `$` and `\` escaped; then `\` doubled once more for the desktop file's
// own string escapes, and `%` doubled so no path reads as a field code.
QString execArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`=%");
    // An empty argument is never bare, so it is written as "" rather than vanishing from the
    // command line.
    bool plain = !arg.isEmpty();
    for (const QChar c : arg)
        plain = plain && !reserved.contains(c);
    QString out;
    if (plain) {
        out = arg;
    } else {
        out = u'"';
        for (const QChar c : arg) {
            // e.g. /opt/my app is quoted because of the space, giving "/opt/my app"; /x$y gives
            // "/x\$y".
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                out += u'\\';
            out += c;
        }
        out += u'"';
    }
    // Runs after quoting, so the escapes just added are doubled too: "/x\$y" is stored as
    // "/x\\$y".
    out.replace(u'\\', QStringLiteral("\\\\"));
    // e.g. 50%off is quoted for the reserved %, then stored as "50%%off".
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

void refreshDesktopDatabase(const QString &folder)
{
    // A missing tool is not an error; the entry stays written, only the cache is not refreshed.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.start(tool, {folder});
    // Blocks for at most 30 seconds; the exit status is not checked.
    process.waitForFinished(30000);
}

bool isInstalledByProgram(const QString &file)
{
    QFile f(file);
    // An unreadable file, a missing one or one over 64 KiB counts as not written by the program.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return false;
    // Whole-line comparison: a line with extra spaces or another value does not match.
    return QString::fromUtf8(f.readAll()).split(u'\n').contains(kInstallerMark);
}

} // namespace

QStringList archiveMimeTypes()
{
    QStringList types;
    // Follows archiveExtensions' order and keeps each type's first appearance, so gz and gzip add
    // application/gzip once.
    for (const QString &ext : archiveExtensions()) {
        for (const QString &type : mimeTypesForExtension(ext)) {
            if (!types.contains(type))
                types << type;
        }
    }
    return types;
}

QString desktopEntryText(const QString &program, bool installerMark)
{
    // Escaped once, then reused by the main Exec line and by both actions.
    const QString exe = execArgument(program);
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Brindlecap"),
        QStringLiteral("GenericName=Archive Manager"),
        QStringLiteral("GenericName[ru]=Менеджер архивов"),
        QStringLiteral("Comment=Create, open, test and extract archives"),
        QStringLiteral("Comment[ru]=Создание, открытие, проверка и распаковка архивов"),
        QStringLiteral("Icon=brindlecap"),
        QStringLiteral("Exec=") + exe + QStringLiteral(" %F"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Qt;Utility;Archiving;Compression;"),
        QStringLiteral("Keywords=archive;zip;7z;rar;tar;extract;compress;"),
        QStringLiteral("MimeType=") + archiveMimeTypes().join(u';') + u';',
        QStringLiteral("Actions=ExtractHere;AddToArchive;"),
    };
    // Added before the action groups, so the mark belongs to the [Desktop Entry] group.
    if (installerMark)
        lines << kInstallerMark;
    lines << QString() << QStringLiteral("[Desktop Action ExtractHere]")
          << QStringLiteral("Name=Extract here") << QStringLiteral("Name[ru]=Извлечь сюда")
          << QStringLiteral("Exec=") + exe + QStringLiteral(" --extract-here %F") << QString()
          << QStringLiteral("[Desktop Action AddToArchive]")
          << QStringLiteral("Name=Add to archive") << QStringLiteral("Name[ru]=Добавить в архив")
          << QStringLiteral("Exec=") + exe + QStringLiteral(" --add-to %F");
    // The trailing newline ends the last key line as well.
    return lines.join(u'\n') + u'\n';
}

QString userApplicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications");
}

QString systemApplicationsFolder()
{
    // Empty items are skipped; e.g. ":/usr/share" yields /usr/share/applications.
    const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    const QString first = dirs.isEmpty() ? QStringLiteral("/usr/local/share") : dirs.first();
    return QDir::cleanPath(first) + QStringLiteral("/applications");
}

QString installFolderForThisUser()
{
    // Root writes system-wide; any other effective user writes to its own data folder.
    return platform::isUserAnAdmin() ? systemApplicationsFolder() : userApplicationsFolder();
}

bool installDesktopEntry(const ShellProgram &program)
{
    // A line break in the path would write keys of its own into the entry.
    if (!QFileInfo(program.executable).isAbsolute() || hasControlCharacters(program.executable))
        return false;
    const QString folder = installFolderForThisUser();
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(folder + u'/' + kDesktopEntryId);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(desktopEntryText(program.executable, true).toUtf8());
    if (!file.commit())
        return false;
    // Mode 0644, so other users can read a system-wide entry; the result is not checked.
    QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    refreshDesktopDatabase(folder);
    return true;
}

bool removeInstalledDesktopEntries()
{
    bool ok = true;
    // Both folders are checked whatever the effective user, so a root run also looks in root's own
    // data folder.
    for (const QString &folder : {userApplicationsFolder(), systemApplicationsFolder()}) {
        const QString file = folder + u'/' + kDesktopEntryId;
        if (!isInstalledByProgram(file))
            continue;
        // ok turns false only when a marked file cannot be removed; an absent or foreign file does
        // not count.
        if (QFile::remove(file))
            refreshDesktopDatabase(folder);
        else
            ok = false;
    }
    return ok;
}

} // namespace bc::shell
