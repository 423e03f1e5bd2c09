#pragma once

#include "core/platform/messages.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace bc {

// One entry of a library listing as it travels from the listing thread to the window:
// two text records, the first with the date, the second with the path. The size goes
// whole: its high 32 bits ride in the first record's value, its low 32 bits in the
// second's, so entries of 4 GiB and more keep their size.
struct ListEntryMessage
{
    QString path;
    qint64 size = 0;
    QDateTime date; // invalid when the archive holds no date
};

// Entries gathered by a listing thread and handed over in one sent message.
struct ListEntryBatch
{
    struct Item
    {
        bool isFolder = false;
        ListEntryMessage entry;
    };
    std::vector<Item> items;
};

// Sends WM_LIST_FILE or WM_LIST_FOLDER for one entry; blocks until the window stored it.
void sendListEntry(platform::MessageTarget *target, bool isFolder, const ListEntryMessage &entry);
// Reads the two records of a received entry message. An entry without a date gets
// 1900-01-01 00:00, which the grid shows as no date.
ListEntryMessage readListEntry(platform::WParam wParam, platform::LParam lParam);

} // namespace bc
