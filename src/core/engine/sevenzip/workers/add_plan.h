#pragma once

// The decisions of a library add that need no running thread: which files go where in the
// archive, by the update mode, and how the dialog's lists map to the library's options.

#include "core/engine/sevenzip/formats.h"
#include "core/engine/sevenzip/item_info.h"
#include "core/engine/sevenzip/update_plan.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace bc {

// The compression list (Fastest, Fast, Normal, Good, Best, Crazy) on 7-Zip's scale of 0
// (store) to 9. Index 0 must still compress, and "Best" must not fall below 7-Zip's own
// default 5. Nothing for -1 (the list is off) or an index outside the list.
std::optional<int> levelForCompressionIndex(int index);

// The encryption list: 0 ZipCrypto, 1 AES-256, 2 AES-192, 3 AES-128; None otherwise.
sevenzip::EncryptionMethod encryptionMethodForIndex(int index);

// A relative name with "/" between components: backslashes turned, repeated and outer
// separators dropped.
QString normalizedEntryName(const QString &name);

// The name an entry gets in the archive: the inner folder (when set), "/" and the name.
QString archiveEntryName(const QString &innerFolder, const QString &name);

// The entry on disk: the folder without trailing separators, "/" and the name.
QString diskEntryPath(const QString &folder, const QString &name);

// True when a file dated `date` replaces an archived item dated `archived`: only when it is
// at least a whole second later, since archives keep coarser times than the disk. An item
// without a known time counts as older; an entry without a date is never newer.
bool isNewerThanArchived(const QDateTime &date, const QDateTime &archived);

// The items of an existing archive, by exact name.
class ArchivedItems
{
public:
    ArchivedItems() = default;
    explicit ArchivedItems(const QList<sevenzip::ItemInfo> &items);

    bool contains(const QString &name) const { return m_modified.contains(name); }
    // Null when the archive does not say.
    QDateTime modified(const QString &name) const { return m_modified.value(name); }
    // The item itself or anything stored below it.
    bool holdsAnythingAt(const QString &name) const
    {
        return contains(name) || m_parents.contains(name);
    }

private:
    QHash<QString, QDateTime> m_modified;
    QSet<QString> m_parents;
};

// The folders of the inner folder's path ("a", "a/b") the archive does not hold as items,
// outermost first. They get items of their own, so that no folder of the archive exists
// only through the names below it.
QStringList missingInnerFolders(const QString &innerFolder, const ArchivedItems &archived);

// The additions a selection makes in `mode` ("Sync" acts as "Update"). "Add and replace"
// takes every entry. "Add and update" takes a file the archive lacks or holds older;
// "Update" only one it holds older. A folder entry the archive already holds is decided
// file by file below it, so one newer file inside is taken and an older one is kept. An
// entry without a date is dated by the disk. A source missing from the disk is still
// planned, so the write reports it.
QList<sevenzip::AddEntry> planAdditions(const OwningList<ViewRow> &selection, const QString &folder,
                                        const QString &innerFolder, AddUpdateMode mode,
                                        const ArchivedItems &archived);

} // namespace bc
