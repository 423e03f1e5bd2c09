/*
 * Edits a freedesktop mimeapps.list as plain lines, so lines it does not understand survive.
 * editDefaults finds or adds the [Default Applications] group. For each type it finds the key
 * line, asks a change function for the new id list, then rewrites, removes or inserts the line.
 * The two public edits differ only in their change function. editUserMimeApps reads the user's
 * file, applies an edit and writes it through QSaveFile only when the text changed.
 */
#include "core/shell/mimeapps_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace bc::shell {

namespace {

const QString kDefaultGroup = QStringLiteral("[Default Applications]");
// A mimeapps.list is a few KiB; a larger file is not rewritten, so nothing is lost.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// Any trimmed line starting with '[' ends the group, so a following "[Added Associations]" bounds
// the search.
bool isGroupLine(const QString &line)
{
    return line.trimmed().startsWith(u'[');
}

// The key of a "key=value" line, trimmed; empty for other lines.
QString keyOf(const QString &line)
{
    // A comment line holding '=' still yields no key.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 || line.trimmed().startsWith(u'#') ? QString() : line.left(eq).trimmed();
}

QStringList valueList(const QString &line)
{
    // "T=a.desktop;b.desktop;" gives ["a.desktop", "b.desktop"]; the trailing ';' adds no empty
    // id.
    return line.mid(line.indexOf(u'=') + 1).trimmed().split(u';', Qt::SkipEmptyParts);
}

QString listLine(const QString &mimeType, const QStringList &ids)
{
    // "T" with ["a", "b"] gives "T=a;b;".
    return mimeType + u'=' + ids.join(u';') + u';';
}

// Calls `change` with the current list of each type (empty when unlisted); an empty
// answer removes the line.
QString editDefaults(const QString &text, const QStringList &mimeTypes,
                     const std::function<QStringList(QStringList)> &change)
{
    QStringList lines = text.split(u'\n');
    // Text ending in '\n' splits with a final empty element. Dropping it keeps the '\n' added on
    // return from growing a blank line at each edit; empty text ends as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype groupStart = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Matched after trimming, and the first such header wins.
        if (lines[i].trimmed() == kDefaultGroup) {
            groupStart = i;
            break;
        }
    }
    if (groupStart < 0) {
        // A blank line parts the new group from earlier content, unless the file is empty or
        // already ends blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << kDefaultGroup;
        groupStart = lines.size() - 1;
    }
    for (const QString &mimeType : mimeTypes) {
        // The group's end is found again for each type, because earlier types may have inserted or
        // removed lines.
        qsizetype end = groupStart + 1;
        while (end < lines.size() && !isGroupLine(lines[end]))
            ++end;
        qsizetype found = -1;
        for (qsizetype i = groupStart + 1; i < end; ++i) {
            // Keys compare with case, and only the first matching line is used.
            if (keyOf(lines[i]) == mimeType) {
                found = i;
                break;
            }
        }
        const QStringList before = found < 0 ? QStringList() : valueList(lines[found]);
        const QStringList after = change(before);
        // An unchanged list leaves the existing line as written, spacing included.
        if (after == before && found >= 0)
            continue;
        if (after.isEmpty()) {
            if (found >= 0)
                lines.removeAt(found);
        } else if (found >= 0) {
            lines[found] = listLine(mimeType, after);
        } else {
            // After the group's last entry, before the blank lines that part it from the next.
            qsizetype at = end;
            // With the header at 0, an entry at 1, a blank at 2 and the next group at 3, end is 3
            // and `at` backs up to 2. The new line goes at 2, and the blank stays before the next
            // group.
            while (at > groupStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, listLine(mimeType, after));
        }
    }
    // The result always ends in exactly one '\n'.
    return lines.join(u'\n') + u'\n';
}

} // namespace

QString withDefaultApplication(const QString &text, const QStringList &mimeTypes,
                               const QString &desktopId)
{
    return editDefaults(text, mimeTypes, [&](QStringList ids) {
        ids.removeAll(desktopId);
        // "T=a;ours;b;" becomes "T=ours;a;b;"; a type with no line gets "T=ours;".
        ids.prepend(desktopId);
        return ids;
    });
}

QString withoutDefaultApplication(const QString &text, const QStringList &mimeTypes,
                                  const QString &desktopId)
{
    // When the id appears nowhere in the text there is nothing to remove; returning the same text
    // lets editUserMimeApps skip the write.
    if (!text.contains(desktopId))
        return text;
    return editDefaults(text, mimeTypes, [&](QStringList ids) {
        ids.removeAll(desktopId);
        return ids;
    });
}

QString userMimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

bool editUserMimeApps(const std::function<QString(const QString &)> &edit)
{
    const QString path = userMimeAppsFile();
    QString text;
    QFile file(path);
    // A missing file is edited as empty text, and the edit builds a new one.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
            return false;
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    const QString changed = edit(text);
    // Nothing is written when the text did not change, so no file is created for an edit that does
    // nothing.
    if (changed == text)
        return true;
    // The folder is created when missing; the result is not checked, and a failure shows up when
    // open fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(changed.toUtf8());
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    return out.commit();
}

} // namespace bc::shell
