#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace bc {

// One file-type cache entry: icon and type name per extension.
struct TFileType
{
    quint32 TypeHash = 0; // first four bytes of the space-padded extension, little-endian
    int TypeLen = 0;      // byte length of TypeExt
    QByteArray TypeExt;   // upper-case extension without the dot; empty when none
    int Typeicon = 0;     // index into the cache's icon-name table
    QString TypeName;     // the type's description, at most 80 characters
};
using PFileType = const TFileType *;

// One row of the view on screen.
struct TFilesFlat
{
    qint32 id = 0;
    bool isFolder = false;
    QString Name;
    qint64 size = -1;
    QDateTime date;
    PFileType ftype = nullptr;
};
using PFilesFlat = TFilesFlat *;

// One file of the open archive.
struct TFiles
{
    qint32 id = 0;
    qint32 folder = 0;
    int iconindex = 0;
    QString Name;
    QString TypeName;
    qint64 size = 0;
    QDateTime date;
};
using PFiles = TFiles *;

// One folder of the open archive; its index in the folder list equals its id.
struct TFolders
{
    qint32 id = 0;
    qint32 parent = -1;
    QString fullpath;
    qint32 bob = 0;
    QString Name;
    QDateTime modified; // null while only known from a path below it
};
using PFolders = TFolders *;

// One step of the back history.
struct TRestoreDir
{
    bool fMode = true;
    QString fDirectory;
    QString fFileName = QStringLiteral("-");
};

enum class TSortType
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
enum class TSelectCase
{
    FilesAndFolders,
    OnlyFiles,
    OnlyFolders
};
enum class TStartTask
{
    stNone,
    stAdd,
    stExtract,
    stOpen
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
