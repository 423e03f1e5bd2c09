#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace bc {

// One file-type cache entry: icon and type name per extension.
struct FileType
{
    quint32 typeHash = 0;    // first four bytes of the space-padded extension, little-endian
    int extensionLength = 0; // byte length of extension
    QByteArray extension;    // upper-case extension without the dot; empty when none
    int iconIndex = 0;       // index into the cache's icon-name table
    QString typeName;        // the type's description, at most 80 characters
};

// One row of the view on screen.
struct ViewRow
{
    qint32 id = 0;
    bool isFolder = false;
    QString name;
    qint64 size = -1;
    QDateTime date;
    const FileType *fileType = nullptr;
};

// One file of the open archive in one piece (the model keeps its files more compactly).
struct ArchiveFileEntry
{
    qint32 id = 0;
    qint32 folder = 0;
    QString name;
    qint64 size = 0;
    QDateTime date; // UTC from the library, local from the console archiver
};

// One folder of the open archive; its index in the folder list equals its id.
struct ArchiveFolder
{
    qint32 id = 0;
    qint32 parent = -1;
    QString fullPath;
    qint32 pathHash = 0;
    QString name;
    QDateTime modified; // null while only known from a path below it; UTC or local as above
};

// One step of the back history.
struct HistoryStep
{
    bool fileSystemView = true;
    QString folder;
    QString fileName = QStringLiteral("-");
};

enum class ViewSortOrder
{
    NameA,
    NameD,
    SizeA,
    SizeD,
    TypeA,
    TypeD,
    DateA,
    DateD
};
enum class SelectionFilter
{
    FilesAndFolders,
    OnlyFiles,
    OnlyFolders
};
enum class StartTask
{
    None,
    Add,
    Extract,
    Open
};

template <typename T> using OwningList = std::vector<std::unique_ptr<T>>;

// A deep copy: a job keeps its own rows while the window's change under it.
template <typename T> OwningList<T> copyOwningList(const OwningList<T> &list)
{
    OwningList<T> copy;
    copy.reserve(list.size());
    for (const auto &entry : list)
        if (entry)
            copy.push_back(std::make_unique<T>(*entry));
    return copy;
}

inline constexpr QChar kArchiveSeparator = u'/';
inline const QString kParentRowName = QStringLiteral("..");

} // namespace bc
