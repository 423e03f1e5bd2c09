/*
 * Packs one listing entry into two text-record messages and unpacks it on the receiving side,
 * splitting the 64-bit size across the two records' values.
 */
#include "core/browse/listing/list_entry_message.h"

#include "core/util/text_messages.h"

namespace bc {

namespace {
// Dates travel as ISO text with milliseconds, which reads back exactly in any locale.
constexpr Qt::DateFormat kDateFormat = Qt::ISODateWithMs;
} // namespace

void sendListEntry(platform::MessageTarget *target, bool isFolder, const ListEntryMessage &entry)
{
    const auto size = quint64(entry.size);
    const QString date = entry.date.isValid() ? entry.date.toString(kDateFormat) : QString();
    // For example, size 0x100000005 sends 1 with the date record and 5 with the path record.
    SendTwoTextRecordMessages(target, isFolder ? platform::WM_LIST_FOLDER : platform::WM_LIST_FILE,
                              qint32(size >> 32), date, qint32(quint32(size & 0xffffffffu)),
                              entry.path);
}

ListEntryMessage readListEntry(platform::WParam wParam, platform::LParam lParam)
{
    const auto *dateRecord = reinterpret_cast<const platform::TTextMessage *>(wParam);
    const auto *pathRecord = reinterpret_cast<const platform::TTextMessage *>(lParam);
    ListEntryMessage entry;
    entry.path = TextOfRecord(pathRecord);
    // A missing record counts as a zero half. Each half is read unsigned so bit 31 does not
    // sign-extend.
    const quint64 high = dateRecord ? quint32(dateRecord->value) : 0;
    const quint64 low = pathRecord ? quint32(pathRecord->value) : 0;
    entry.size = qint64((high << 32) | low);
    // An empty date text fails to parse, which leads to the 1900 default below.
    entry.date = QDateTime::fromString(TextOfRecord(dateRecord), kDateFormat);
    if (!entry.date.isValid())
        entry.date = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    return entry;
}

} // namespace bc
