/*
 * Reads and writes the favorites XML file as one DOM document that every section of the file
 * shares. readFavoritesDocument sorts the file into missing, blank, parsed or unreadable. A caller
 * then uses clearSection to drop and rebuild its own section and writeFavoritesDocument to replace
 * the whole file. Before a fresh file is written, setAsideUnreadable moves a file that would not
 * parse out of the way.
 */
#include "core/favorites/favorites_document.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace bc::favorites {

FavoritesDocument readFavoritesDocument(const QString &path)
{
    FavoritesDocument result;
    QFile file(path);
    if (!file.exists())
        return result;
    // Set before any check so that each early return below reports the file as unreadable; only
    // the missing case keeps the default state.
    result.state = FavoritesDocument::State::Unreadable;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > kMaxFavoritesFileBytes) {
        result.error =
            QStringLiteral("the file is larger than %1 bytes").arg(kMaxFavoritesFileBytes);
        return result;
    }
    // Read no further than the limit even when the size changed since the check.
    const QByteArray bytes = file.read(kMaxFavoritesFileBytes + 1);
    if (bytes.size() > kMaxFavoritesFileBytes) {
        result.error =
            QStringLiteral("the file is larger than %1 bytes").arg(kMaxFavoritesFileBytes);
        return result;
    }
    // A blank file counts as Empty with no error text, so callers treat it like a missing one.
    if (bytes.trimmed().isEmpty()) {
        result.state = FavoritesDocument::State::Empty;
        return result;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!result.doc.setContent(bytes, &message, &line, &column) ||
        result.doc.documentElement().isNull()) {
        // Resetting drops anything a failed parse built, so the caller gets a null document.
        result.doc = QDomDocument();
        result.error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return result;
    }
    result.state = FavoritesDocument::State::Read;
    return result;
}

bool writeFavoritesDocument(const QString &path, const QDomDocument &doc)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(doc.toByteArray(-1));
    return out.commit();
}

QDomElement clearSection(QDomDocument &doc, const QString &section)
{
    QDomElement root = doc.documentElement();
    if (root.isNull()) {
        // Only a document without a root element is rebuilt; an existing one keeps all its other
        // sections.
        doc = QDomDocument();
        doc.appendChild(doc.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        root = doc.createElement(QStringLiteral("root"));
        doc.appendChild(root);
        root.appendChild(doc.createElement(QStringLiteral("AddProfile")));
        root.appendChild(doc.createElement(QStringLiteral("FavoritesItems")));
    }
    // The first match is fetched again after each removal instead of walking siblings, so every
    // duplicate of the section goes.
    for (QDomElement old = root.firstChildElement(section); !old.isNull();
         old = root.firstChildElement(section))
        root.removeChild(old);
    return root;
}

QString setAsideUnreadable(const QString &path)
{
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // When the stamped name exists, the suffixes -2 up to -99 are tried. If all of them exist, the
    // last name is kept and the rename fails, because QFile::rename does not replace an existing
    // file.
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace bc::favorites
