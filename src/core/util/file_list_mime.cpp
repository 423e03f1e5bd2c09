/*
 * Writes and reads a list of local files in mime data, in two formats: the standard URL list and
 * the gnome-copied-files text. That text is a first line "copy" followed by one encoded URL per
 * line. The reader prefers the URL list and skips any non-local URL.
 */
#include "core/util/file_list_mime.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

namespace bc {

QMimeData *fileListMimeData(const QStringList &paths)
{
    QList<QUrl> urls;
    // The first line of the gnome list names the action; each path adds a newline and its encoded
    // URL.
    QByteArray gnome("copy");
    for (const QString &path : paths) {
        // Paths are kept exactly: blanks at either end are part of a file name.
        if (path.isEmpty())
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        urls << url;
        gnome += '\n';
        gnome += url.toEncoded();
    }
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    mime->setData(QString::fromLatin1(kGnomeCopiedFilesMime), gnome);
    return mime;
}

QStringList fileListFromMimeData(const QMimeData *mime)
{
    QStringList paths;
    if (!mime)
        return paths;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        // When URLs are present but none is local, the result is empty, and the gnome list is not
        // consulted.
        return paths;
    }
    const QList<QByteArray> lines =
        mime->data(QString::fromLatin1(kGnomeCopiedFilesMime)).split('\n');
    // Starts at 1 to skip the action line; trimmed drops a CR or other surrounding blanks from
    // each line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QUrl url = QUrl::fromEncoded(lines.at(i).trimmed());
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace bc
