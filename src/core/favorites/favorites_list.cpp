/*
 * Helpers over the in-memory favorites list: captions and indexes for the main menu, the folder a
 * menu entry opens, name filtering for XML, and row moves and removals for the manager. Filtering
 * walks the UTF-16 text and keeps only what XML 1.0 can hold.
 */
#include "core/favorites/favorites_list.h"

#include <QFileInfo>

#include <algorithm>

namespace bc::favorites {

namespace {

bool isXmlChar(char32_t c)
{
    // These are the XML 1.0 Char ranges; U+FFFE, U+FFFF and the surrogate block fall outside them.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString withoutUnstorable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is copied as a pair, since every supplementary
        // character is allowed; any lone surrogate is dropped. Example: "a", U+0001, "b" becomes
        // "ab".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
            out += c;
        }
    }
    return out;
}

} // namespace

QString menuCaption(const QString &name)
{
    qsizetype length = std::min<qsizetype>(name.size(), kMenuCaptionLength);
    // Example: when the 120th code unit is a high surrogate, the name is cut at 119 so the pair is
    // not split.
    if (length > 0 && length < name.size() && name.at(length - 1).isHighSurrogate())
        --length;
    QString caption = name.left(length);
    for (QChar &c : caption) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    // Doubling happens after the cut, so the caption can end up longer than 120 characters.
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

QStringList menuCaptions(const FavoritesList &list)
{
    QStringList captions;
    for (qsizetype i = 0; i < list.size() && i < kMenuEntries; ++i)
        captions.append(menuCaption(list.at(i).name));
    return captions;
}

std::optional<int> menuEntryIndex(const QString &objectName)
{
    if (objectName.isEmpty() || !objectName.back().isDigit())
        return std::nullopt;
    // Only the last character counts, so indexes run from 0 to 9, as many as kMenuEntries.
    return objectName.back().digitValue();
}

FavoriteTarget favoriteTarget(const FavoritesList &list, int index)
{
    FavoriteTarget target;
    if (index < 0 || index >= list.size())
        return target;
    target.inList = true;
    QString folder = list.at(index).path;
    // Example: "/home/u//" becomes "/home/u", and "///" becomes "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    target.folder = folder;
    target.folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    return target;
}

QString nameForAdd(const QString &typed)
{
    return withoutUnstorable(typed).trimmed();
}

QString nameForRename(const QString &typed)
{
    return withoutUnstorable(typed);
}

bool isStorableText(const QString &text)
{
    // Filtering only removes characters, so an equal length means nothing was dropped.
    return withoutUnstorable(text).size() == text.size();
}

bool moveUp(FavoritesList &list, int row)
{
    if (row <= 0 || row >= list.size())
        return false;
    list.swapItemsAt(row, row - 1);
    return true;
}

bool moveDown(FavoritesList &list, int row)
{
    if (row < 0 || row + 1 >= list.size())
        return false;
    list.swapItemsAt(row, row + 1);
    return true;
}

int removeRows(FavoritesList &list, QList<int> rows)
{
    // Sorting highest first lets std::unique drop adjacent duplicates. For example, {1, 3, 1}
    // becomes {3, 1}, and removing row 3 first leaves row 1 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int removed = 0;
    for (int row : rows) {
        if (row < 0 || row >= list.size())
            continue;
        list.removeAt(row);
        ++removed;
    }
    return removed;
}

QList<FavoriteFolder> treeFolders(const FavoritesList &list)
{
    QList<FavoriteFolder> folders;
    folders.reserve(list.size());
    for (const Favorite &f : list)
        folders.append({f.name, f.path});
    return folders;
}

} // namespace bc::favorites
