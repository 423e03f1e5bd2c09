/*
 * Finds installed applications and builds their command lines from freedesktop .desktop files and
 * mimeapps.list files. A small ini reader pulls one group's keys, and parseDesktopEntry turns them
 * into a DesktopEntry. Folder lists run from the user's data or config location to the system
 * ones, and earlier folders win: allApplications hides an id already seen, and associations keeps
 * the first occurrence of each id. applicationsFor and defaultApplicationFor combine these
 * association lists with the installed entries, and commandLineFor then splits an entry's Exec
 * line and expands its field codes.
 */
#include "core/platform/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace bc::platform {

namespace {

// The keys of one group of an ini-style desktop file (values with their escapes).
QHash<QString, QString> readGroup(const QString &text, const QString &group)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Each group header decides whether the keys that follow belong to the group; the
            // header must equal "[group]" after trimming.
            inGroup = line == u'[' + group + u']';
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line with no "=", or one starting with "=", is ignored; a repeated key replaces the
        // earlier value.
        if (inGroup && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// String values escape \s \n \t \r \\ (desktop entry rules).
QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar c = value[++i];
            // A backslash before any other character keeps that character, so "\\" gives "\" and
            // "\;" gives ";". A trailing lone backslash stays as it is.
            out += c == u's'   ? QChar(u' ')
                   : c == u'n' ? QChar(u'\n')
                   : c == u't' ? QChar(u'\t')
                   : c == u'r' ? QChar(u'\r')
                               : c;
            continue;
        }
        out += value[i];
    }
    return out;
}

QStringList listValue(const QString &value)
{
    // Example: "text/plain;image/png;" gives two types.
    return value.split(u';', Qt::SkipEmptyParts);
}

QStringList dataDirs()
{
    // The user's data folder comes first, then XDG_DATA_DIRS or its default, so the user's files
    // outrank the system ones.
    QStringList dirs{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    dirs += system.split(u':', Qt::SkipEmptyParts);
    return dirs;
}

QStringList mimeAppsFiles()
{
    QStringList files;
    files << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/mimeapps.list");
    QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (configDirs.isEmpty())
        configDirs = QStringLiteral("/etc/xdg");
    for (const QString &dir : configDirs.split(u':', Qt::SkipEmptyParts))
        files << dir + QStringLiteral("/mimeapps.list");
    for (const QString &dir : applicationFolders())
        files << dir + QStringLiteral("/mimeapps.list");
    return files;
}

QStringList associations(const QString &group, const QString &mimeType)
{
    QStringList ids;
    // Files are read in order of importance. An id keeps its first position and later repeats are
    // skipped, and a missing file reads as empty text that adds nothing.
    for (const QString &file : mimeAppsFiles()) {
        const auto keys = readGroup(readText(file), group);
        for (const QString &id : listValue(keys.value(mimeType))) {
            if (!ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

QList<DesktopEntry> allApplications()
{
    QList<DesktopEntry> entries;
    QStringList seen;
    for (const QString &folder : applicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Sub-folders become part of the id: kde/foo.desktop is kde-foo.desktop.
            const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
            if (seen.contains(id))
                continue; // hidden by a more important folder
            // The id is marked as seen before parsing, so a hidden or non-application entry still
            // hides the same id in later folders.
            seen << id;
            auto entry = parseDesktopEntry(readText(path));
            if (!entry || entry->hidden)
                continue;
            entry->id = id;
            entry->filePath = path;
            entries << *entry;
        }
    }
    return entries;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(const QString &text)
{
    const auto keys = readGroup(text, QStringLiteral("Desktop Entry"));
    if (keys.value(QStringLiteral("Type")) != u"Application")
        return std::nullopt;
    DesktopEntry entry;
    entry.name = unescapeValue(keys.value(QStringLiteral("Name")));
    entry.exec = unescapeValue(keys.value(QStringLiteral("Exec")));
    entry.icon = unescapeValue(keys.value(QStringLiteral("Icon")));
    entry.mimeTypes = listValue(keys.value(QStringLiteral("MimeType")));
    entry.terminal = keys.value(QStringLiteral("Terminal")) == u"true";
    entry.hidden = keys.value(QStringLiteral("Hidden")) == u"true";
    return entry;
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString &dir : dataDirs())
        folders << dir + QStringLiteral("/applications");
    return folders;
}

std::optional<DesktopEntry> findDesktopEntry(const QString &id)
{
    for (const QString &folder : applicationFolders()) {
        // "kde-foo.desktop" may live in kde/foo.desktop.
        QStringList candidates{id};
        // Each candidate replaces exactly one dash. For example, "a-b-c.desktop" also tries
        // "a/b-c.desktop" and "a-b/c.desktop"; a leading dash is never replaced.
        for (qsizetype dash = id.indexOf(u'-'); dash > 0; dash = id.indexOf(u'-', dash + 1))
            candidates << QString(id).replace(dash, 1, u'/');
        for (const QString &candidate : candidates) {
            const QString path = folder + u'/' + candidate;
            if (!QFileInfo::exists(path))
                continue;
            auto entry = parseDesktopEntry(readText(path));
            // The first existing file decides: when it is hidden or no application, later folders
            // are not searched.
            if (!entry || entry->hidden)
                return std::nullopt;
            entry->id = id;
            entry->filePath = path;
            return entry;
        }
    }
    return std::nullopt;
}

QList<DesktopEntry> applicationsFor(const QString &mimeType)
{
    // Removed associations filter every source below, the defaults included.
    const QStringList removed = associations(QStringLiteral("Removed Associations"), mimeType);
    QList<DesktopEntry> result;
    // Keeps only the first entry of each id, so preferred ids take their place ahead of
    // applications found by scanning.
    auto add = [&](const DesktopEntry &entry) {
        if (removed.contains(entry.id))
            return;
        for (const DesktopEntry &present : result) {
            if (present.id == entry.id)
                return;
        }
        result << entry;
    };
    QStringList preferred = associations(QStringLiteral("Default Applications"), mimeType);
    preferred += associations(QStringLiteral("Added Associations"), mimeType);
    for (const QString &id : preferred) {
        if (const auto entry = findDesktopEntry(id))
            add(*entry);
    }
    for (const DesktopEntry &entry : allApplications()) {
        if (entry.mimeTypes.contains(mimeType))
            add(entry);
    }
    return result;
}

std::optional<DesktopEntry> defaultApplicationFor(const QString &mimeType)
{
    // Defaults are taken here without the removed-associations filter. Only when none of them
    // resolves to an installed entry does the wider list decide.
    for (const QString &id : associations(QStringLiteral("Default Applications"), mimeType)) {
        if (const auto entry = findDesktopEntry(id))
            return entry;
    }
    const auto candidates = applicationsFor(mimeType);
    if (candidates.isEmpty())
        return std::nullopt;
    return candidates.front();
}

QStringList commandLineFor(const DesktopEntry &entry, const QStringList &files)
{
    // Split the line into arguments: double quotes group, and inside them a backslash
    // escapes " ` $ and itself.
    QStringList words;
    QString word;
    bool inQuotes = false;
    bool haveWord = false;
    const QString &exec = entry.exec;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                // Inside quotes, a backslash takes whatever character follows it.
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            // An opening quote alone marks a word, so "" gives an empty argument.
            inQuotes = true;
            haveWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (haveWord)
                words << word;
            word.clear();
            haveWord = false;
        } else {
            word += c;
            haveWord = true;
        }
    }
    if (inQuotes)
        return {};
    if (haveWord)
        words << word;
    if (words.isEmpty())
        return {};

    QStringList urls;
    for (const QString &file : files)
        urls << QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    QStringList args;
    bool filesGiven = false;
    for (const QString &w : words) {
        // A field code that stands alone may expand to several arguments, or to none.
        if (w == u"%F" || w == u"%U") {
            args += w == u"%F" ? files : urls;
            filesGiven = true;
            continue;
        }
        if (w == u"%i") {
            if (!entry.icon.isEmpty())
                args << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != u'%' || i + 1 >= w.size()) {
                expanded += w[i];
                continue;
            }
            const QChar code = w[++i];
            if (code == u'%') {
                expanded += u'%';
            } else if (code == u'f' || code == u'u') {
                filesGiven = true;
                // Without files, a word holding %f or %u is dropped whole. Example: Exec "app
                // --open=%f" gives "app", "--open=/x" for the file /x, and just "app" with no
                // files.
                if (files.isEmpty())
                    dropped = true;
                else
                    expanded += code == u'f' ? files.front() : urls.front();
            } else if (code == u'c') {
                expanded += entry.name;
            } else if (code == u'k') {
                expanded += entry.filePath;
            }
            // Deprecated codes (%d %D %n %N %v %m) expand to nothing.
        }
        // A word that expands to nothing, such as a lone deprecated code, adds no argument.
        if (!dropped && !expanded.isEmpty())
            args << expanded;
    }
    // Files are appended only when no %f, %u, %F or %U occurred. A code such as "x%F" inside a
    // word expands to nothing and does not count.
    if (!filesGiven)
        args += files;
    if (args.isEmpty())
        return {};
    return args;
}

} // namespace bc::platform
