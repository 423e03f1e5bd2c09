/*
 * Packs a number and a copy of a string into TTextMessage records and sends them with a blocking
 * platform::sendMessage, so each record only has to outlive that one call; TextOfRecord reads the
 * text back out on the receiving side.
 */
#include "core/util/text_messages.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace bc {

namespace {

// Owns the buffer of one record: 4 bytes per character plus 4, zero-filled, so the text
// is always terminated whatever the receiver does with the spare room.
class TextRecord
{
public:
    TextRecord(qint32 value, const QString &text)
    {
        // Caps the length so the byte count chars * 4 + 4 still fits the record's qint32 size:
        // 536870910 characters give 2147483644 bytes.
        constexpr qint64 kMaxChars = (std::numeric_limits<qint32>::max() - 4) / 4;
        const qint64 chars = std::min<qint64>(text.size(), kMaxChars);
        const qint64 bytes = chars * 4 + 4;
        // Counted in char16_t units, which is half the bytes: "abc" gives 16 bytes and 8 units, of
        // which the last 5 stay zero.
        m_buffer.assign(size_t(bytes / 2), u'\0');
        std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), chars, m_buffer.begin());
        m_record = {value, qint32(bytes), m_buffer.data()};
    }
    TextRecord(const TextRecord &) = delete;
    TextRecord &operator=(const TextRecord &) = delete;

    platform::TTextMessage *record() { return &m_record; }

private:
    std::vector<char16_t> m_buffer;
    platform::TTextMessage m_record{};
};

} // namespace

qintptr SendTextRecordMessage(platform::MessageTarget *target, quint32 msg, platform::WParam wParam,
                              qint32 value, const QString &text)
{
    TextRecord record(value, text);
    return platform::sendMessage(target, msg, wParam,
                                 reinterpret_cast<platform::LParam>(record.record()));
}

qintptr SendTwoTextRecordMessages(platform::MessageTarget *target, quint32 msg, qint32 value1,
                                  const QString &text1, qint32 value2, const QString &text2)
{
    TextRecord first(value1, text1);
    // Both records are locals, so they stay alive until sendMessage has returned.
    TextRecord second(value2, text2);
    return platform::sendMessage(target, msg, reinterpret_cast<platform::WParam>(first.record()),
                                 reinterpret_cast<platform::LParam>(second.record()));
}

QString TextOfRecord(const platform::TTextMessage *record)
{
    if (!record || !record->text)
        return {};
    return QString::fromUtf16(record->text);
}

} // namespace bc
