/*
 * Caches one TFileType per upper-cased extension, filled from the MIME database, and gives each
 * distinct icon name a stable index. Entry 0 is the folder type built in the constructor. The
 * pointers GetFileType returns stay valid while the cache lives, because each entry is
 * heap-allocated.
 */
#include "browse/file_type_cache.h"

#include <QMimeDatabase>
#include <QtEndian>

namespace bc {

namespace {
constexpr int kMaxTypeName = 79; // 80 characters with the terminator
}

int LastCharPos(const QString &s, QChar c)
{
    // Returns one past the last c, or 0 when c is absent. For example, "a.txt" gives 2.
    return int(s.lastIndexOf(c)) + 1;
}

QString FileTypeCache::extensionOf(const QString &fileName)
{
    const int p = LastCharPos(fileName, u'.');
    // Names with no dot, or whose only dot is the first character, have no extension. For example,
    // ".bashrc" gives 1.
    if (p < 2)
        return {};
    return fileName.mid(p).toUpper();
}

quint32 FileTypeCache::typeHashOf(const QByteArray &ext)
{
    // The first four bytes, padded with spaces and read little-endian, form the key, so "TXT" is
    // read as "TXT ".
    QByteArray key = ext.left(4);
    while (key.size() < 4)
        key.append(' ');
    return qFromLittleEndian<quint32>(key.constData());
}

FileTypeCache::FileTypeCache()
{
    const QMimeType dir = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    auto folder = std::make_unique<TFileType>();
    folder->TypeName = dir.isValid() ? dir.comment().left(kMaxTypeName) : QStringLiteral("Folder");
    folder->Typeicon = iconIndex(QStringLiteral("folder"));
    m_types.push_back(std::move(folder));
}

int FileTypeCache::iconIndex(const QString &name)
{
    auto it = m_iconIndex.constFind(name);
    if (it != m_iconIndex.cend())
        return *it;
    m_iconNames.append(name);
    // Indices follow first use, so a name always maps to the same index.
    m_iconIndex.insert(name, int(m_iconNames.size() - 1));
    return int(m_iconNames.size() - 1);
}

PFileType FileTypeCache::GetFileType(const QString &fileName)
{
    const QByteArray ext = extensionOf(fileName).toUtf8();
    // Entry 0 (the folder type) is never found here: its key is not in the index.
    if (auto it = m_byExt.constFind(ext); it != m_byExt.cend())
        return m_types[size_t(*it)].get();

    auto type = std::make_unique<TFileType>();
    type->TypeExt = ext;
    type->TypeLen = int(ext.size());
    type->TypeHash = typeHashOf(ext);
    static const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    type->TypeName = mime.comment().left(kMaxTypeName);
    type->Typeicon = iconIndex(mime.iconName());
    m_types.push_back(std::move(type));
    m_byExt.insert(ext, int(m_types.size() - 1));
    return m_types.back().get();
}

} // namespace bc
