/*
 * Gives each file extension one FileType, built on first request from the MIME database and reused
 * afterwards. m_types owns the types, entry 0 being the folder type the constructor makes; m_byExt
 * maps an upper-cased extension to its index. Icon name lists are shared: iconIndex stores each
 * distinct list once in m_iconNames and hands out its position.
 */
#include "core/browse/file_type_cache.h"

#include "core/util/archive_types.h"

#include <QMimeDatabase>
#include <QtEndian>

namespace bc {

namespace {

constexpr int kMaxTypeName = 79; // 80 characters with the terminator

void appendOnce(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names << name;
}

QStringList iconNamesOf(const QMimeDatabase &db, const QMimeType &mime)
{
    QStringList names;
    appendOnce(names, mime.iconName());
    appendOnce(names, mime.genericIconName());
    // allAncestors() is breadth-first: the nearest parent's icons come first.
    for (const QString &ancestor : mime.allAncestors()) {
        const QMimeType parent = db.mimeTypeForName(ancestor);
        appendOnce(names, parent.iconName());
        appendOnce(names, parent.genericIconName());
    }
    return names;
}

} // namespace

int lastCharPos(const QString &s, QChar c)
{
    // The position just after the last `c`, or 0 when there is none; "a.txt" gives 2.
    return int(s.lastIndexOf(c)) + 1;
}

QString FileTypeCache::extensionOf(const QString &fileName)
{
    const int p = lastCharPos(fileName, u'.');
    // No dot, or only a leading one, means no extension: "README" and ".bashrc" give "", while
    // "a.txt" gives "TXT".
    if (p < 2)
        return {};
    return fileName.mid(p).toUpper();
}

quint32 FileTypeCache::typeHashOf(const QByteArray &ext)
{
    // Padded with spaces to four bytes and read little-endian, so "GZ" hashes as "GZ  " and longer
    // extensions use their first four bytes.
    QByteArray key = ext.left(4);
    while (key.size() < 4)
        key.append(' ');
    return qFromLittleEndian<quint32>(key.constData());
}

FileTypeCache::FileTypeCache()
{
    const QMimeDatabase db;
    const QMimeType dir = db.mimeTypeForName(QStringLiteral("inode/directory"));
    auto folder = std::make_unique<FileType>();
    // A fixed name stands in when the database lacks the directory type.
    folder->typeName = dir.isValid() ? dir.comment().left(kMaxTypeName) : QStringLiteral("Folder");
    // "folder" is listed first, ahead of the names the database gives.
    QStringList names{QStringLiteral("folder")};
    for (const QString &name : iconNamesOf(db, dir))
        appendOnce(names, name);
    folder->iconIndex = iconIndex(names);
    m_types.push_back(std::move(folder));
}

int FileTypeCache::iconIndex(const QStringList &names)
{
    auto it = m_iconIndex.constFind(names);
    if (it != m_iconIndex.cend())
        return *it;
    m_iconNames.push_back(names);
    // Positions never change, since m_iconNames only grows.
    m_iconIndex.insert(names, int(m_iconNames.size() - 1));
    return int(m_iconNames.size() - 1);
}

const FileType *FileTypeCache::getFileType(const QString &fileName)
{
    // Every name without an extension shares the entry under the empty key.
    const QByteArray ext = extensionOf(fileName).toUtf8();
    // Entry 0 (the folder type) is never found here: its key is not in the index.
    if (auto it = m_byExt.constFind(ext); it != m_byExt.cend())
        return m_types[size_t(*it)].get();

    auto type = std::make_unique<FileType>();
    type->extension = ext;
    type->extensionLength = int(ext.size());
    type->typeHash = typeHashOf(ext);
    static const QMimeDatabase db;
    // Decided from the name alone; the file's content is not read.
    const QMimeType mime = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    type->typeName = mime.comment().left(kMaxTypeName);
    QStringList names = iconNamesOf(db, mime);
    // An archive kind the MIME database does not know (.arc) still looks like an archive.
    if (mime.isDefault() && isArchByExt(fileName))
        names = QStringList{QStringLiteral("package-x-generic"),
                            QStringLiteral("application-x-archive")} +
                names;
    type->iconIndex = iconIndex(names);
    m_types.push_back(std::move(type));
    m_byExt.insert(ext, int(m_types.size() - 1));
    return m_types.back().get();
}

} // namespace bc
