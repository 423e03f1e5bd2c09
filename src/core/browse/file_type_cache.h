#pragma once

#include "core/browse/listing_types.h"

#include <QHash>
#include <QStringList>

namespace bc {

// Icon and type name per extension, asked of the MIME database once per extension
// for the life of the program. Entry 0 is the folder type.
class FileTypeCache
{
public:
    FileTypeCache();

    // The cache entry for the extension of fileName, created on first use.
    const FileType *getFileType(const QString &fileName);
    const FileType *folderType() const { return m_types.front().get(); }

    int size() const { return int(m_types.size()); }
    const FileType *at(int index) const { return m_types.at(size_t(index)).get(); }
    // Freedesktop icon names of an entry's Typeicon, the most specific first: the MIME
    // type's own icon, its generic icon, then those of the types it derives from. Icon
    // themes hold only some of these names.
    QStringList iconNames(int typeicon) const { return m_iconNames.value(typeicon); }
    QString iconName(int typeicon) const { return iconNames(typeicon).value(0); }

    // The upper-case extension, empty for names without one or with only a leading dot.
    static QString extensionOf(const QString &fileName);
    static quint32 typeHashOf(const QByteArray &ext);

private:
    int iconIndex(const QStringList &names);

    OwningList<FileType> m_types;
    QHash<QByteArray, int> m_byExt;
    QList<QStringList> m_iconNames;
    QHash<QStringList, int> m_iconIndex;
};

// Position (1-based) of the last occurrence of c in s, 0 when absent.
int lastCharPos(const QString &s, QChar c);

} // namespace bc
