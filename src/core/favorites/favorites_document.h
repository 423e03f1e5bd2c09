#pragma once

#include <QDomDocument>
#include <QString>

namespace bc::favorites {

// A favorites file larger than this is not read: no list of folders comes near it, and
// a document model of a huge file would hold the start-up.
inline constexpr qint64 kMaxFavoritesFileBytes = 16 * 1024 * 1024;

// The favorites file as an XML document. The file holds the favorites and the add
// dialog's profile; both read and write it through here.
struct FavoritesDocument
{
    enum class State
    {
        Missing,    // no file
        Empty,      // a file with nothing but white space in it
        Read,       // doc holds the file
        Unreadable, // cannot be opened, is too large or is not XML
    };
    State state = State::Missing;
    QDomDocument doc;
    QString error; // why it is unreadable
};

FavoritesDocument readFavoritesDocument(const QString &path);

// Writes the document without added indentation, replacing the file only once the whole
// text is on disk. Creates the folder when missing. False when it cannot be written.
bool writeFavoritesDocument(const QString &path, const QDomDocument &doc);

// The document element with every `section` child removed, ready for the caller to
// append its new one. An empty document becomes a new file: "root" holding an empty
// "AddProfile" and "FavoritesItems", of which `section` is removed the same way.
QDomElement clearSection(QDomDocument &doc, const QString &section);

// Renames a file that cannot be read as XML to "<path>.unreadable-<UTC time>" so that a
// fresh file can take its place without losing what it held. The new name, or empty
// when the rename failed.
QString setAsideUnreadable(const QString &path);

} // namespace bc::favorites
