#pragma once

#include "core/platform/messages.h"

#include <QString>

namespace bc {

// Sends `msg` to `target` with `wParam` as given and lParam pointing to a TTextMessage
// {value, buffer size, copy of text}. Blocks until the target's handler returned; the record
// and its buffer live exactly that long. Returns the handler's result.
qintptr SendTextRecordMessage(platform::MessageTarget *target, quint32 msg, platform::WParam wParam,
                              qint32 value, const QString &text);

// The same with two records: wParam points to {value1, size, text1}, lParam to
// {value2, size, text2}.
qintptr SendTwoTextRecordMessages(platform::MessageTarget *target, quint32 msg, qint32 value1,
                                  const QString &text1, qint32 value2, const QString &text2);

// The text a received record carries (empty for a null record or text).
QString TextOfRecord(const platform::TTextMessage *record);

} // namespace bc
