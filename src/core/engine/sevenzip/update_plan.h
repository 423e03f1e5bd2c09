#pragma once

// Turns "add these files, delete these entries, rename those" into the
// ordered list of items of the archive to be written.

#include "core/engine/sevenzip/item_info.h"
#include "core/engine/sevenzip/result.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

namespace bc::sevenzip {

// A file or a folder on disk, stored under archiveName (a folder with
// everything below it).
struct AddEntry
{
    QString diskPath;
    QString archiveName;
};

struct UpdatePlan
{
    QList<AddEntry> add;
    // Archive paths; a folder goes with everything below it.
    QStringList remove;
    // Old archive path -> new one; a folder takes everything below it along.
    QList<QPair<QString, QString>> rename;
};

struct OutItem
{
    enum class Kind
    {
        Keep,
        KeepRenamed,
        New
    };
    Kind kind = Kind::New;
    std::uint32_t oldIndex = 0;
    QString path; // in the archive
    // New items only:
    QString diskPath;
    bool isDir = false;
    std::uint64_t size = 0;
    QDateTime modified;
    std::uint32_t posixMode = 0;
};

// Builds the item list from the existing items (empty for a new archive).
// Fails with InvalidArgument for unsafe or empty names, with Io when a file
// to add cannot be read.
Status buildOutItems(const QList<ItemInfo> &existing, const UpdatePlan &plan,
                     std::vector<OutItem> *items);

// True when path is prefix itself or lies below it (archive paths).
bool archivePathIsUnder(const QString &path, const QString &prefix);

} // namespace bc::sevenzip
