#pragma once

// Receives the items the library decodes in test mode: nothing is written, every item's
// result is noted, and the first failure is kept for the report.

#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/item_failures.h"
#include "core/engine/sevenzip/item_info.h"

namespace bc::sevenzip {

class InArchive;

class TestCallback final : public ComObject<IArchiveExtractCallback, ICryptoGetTextPassword>
{
public:
    TestCallback(const InArchive &archive, PasswordState &password, const Callbacks &callbacks);

    // The outcome after Extract returned hr.
    Status finish(HRESULT hr) const { return m_failures.outcome(hr, m_password); }

    HRESULT SetTotal(std::uint64_t total) override;
    HRESULT SetCompleted(const std::uint64_t *completeValue) override;
    HRESULT GetStream(std::uint32_t index, ISequentialOutStream **outStream,
                      std::int32_t askExtractMode) override;
    HRESULT PrepareOperation(std::int32_t askExtractMode) override;
    HRESULT SetOperationResult(std::int32_t opRes) override;
    HRESULT CryptoGetTextPassword(BSTR *password) override;

private:
    const InArchive &m_archive;
    PasswordState &m_password;
    const Callbacks &m_callbacks;
    std::uint64_t m_total = 0;
    ItemInfo m_item;
    bool m_haveItem = false;
    ItemFailures m_failures;
};

} // namespace bc::sevenzip
