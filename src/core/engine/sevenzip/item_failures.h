#pragma once

// How the items of one extraction or test fared, and the outcome that makes.

#include "core/engine/failed_entries.h"
#include "core/engine/sevenzip/com_types.h"
#include "core/engine/sevenzip/item_info.h"
#include "core/engine/sevenzip/result.h"

#include <QString>
#include <QStringList>

namespace bc::sevenzip {

class PasswordState;

// The library's per-item operation result in words ("CRC error").
QString operationResultText(std::int32_t opRes);

class ItemFailures
{
public:
    // An item the library reported opRes (not kOpOk) for.
    void note(std::int32_t opRes, const ItemInfo &item);

    // The operation's outcome after IInArchive::Extract returned hr. The message of a
    // failure names the items that failed and why (the first few, then how many more).
    Status outcome(HRESULT hr, const PasswordState &password) const;

    bool any() const { return m_firstResult != kOpOk; }

private:
    QString failedItemsText() const;

    int m_wrongPassword = 0;
    int m_dataError = 0; // data, CRC, unexpected end, headers
    int m_dataErrorEncrypted = 0;
    int m_unsupported = 0;
    std::int32_t m_firstResult = kOpOk;
    engine::FailedEntries m_failed; // "path: reason"
};

} // namespace bc::sevenzip
