/*
 * Implements the library's extract callback for test runs. GetStream records which item is in hand
 * but supplies no stream. SetOperationResult notes any non-OK result against that item, and finish
 * turns the collected failures into a status. Progress and password requests go to shared helpers.
 */
#include "core/engine/sevenzip/test_callback.h"

#include "core/engine/sevenzip/in_archive.h"

namespace bc::sevenzip {

TestCallback::TestCallback(const InArchive &archive, PasswordState &password,
                           const Callbacks &callbacks)
    : m_archive(archive), m_password(password), m_callbacks(callbacks)
{}

HRESULT TestCallback::SetTotal(std::uint64_t total)
{
    // SetCompleted receives only the done count, so the total is kept for it.
    m_total = total;
    return reportProgress(m_callbacks, 0, total);
}

HRESULT TestCallback::SetCompleted(const std::uint64_t *completeValue)
{
    return reportProgress(m_callbacks, completeValue ? *completeValue : 0, m_total);
}

HRESULT TestCallback::CryptoGetTextPassword(BSTR *password)
{
    return providePassword(m_archive.library(), m_password, m_callbacks, password);
}

HRESULT TestCallback::PrepareOperation(std::int32_t)
{
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT TestCallback::GetStream(std::uint32_t index, ISequentialOutStream **outStream, std::int32_t)
{
    if (!outStream)
        return E_INVALIDARG;
    // No stream: the handler decodes and checks the item and drops the data.
    *outStream = nullptr;
    // Cleared before the cancel check, so a later result is never attributed to a previous item.
    m_haveItem = false;
    if (m_callbacks.cancelled())
        return E_ABORT;
    try {
        // Exceptions become HRESULTs here and do not propagate back to the library.
        m_item = m_archive.item(index);
        m_haveItem = true;
        return S_OK;
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TestCallback::SetOperationResult(std::int32_t opRes)
{
    if (opRes != kOpOk) {
        // A result for no item still fails the test (the archive's own data after the end).
        m_failures.note(opRes, m_haveItem ? m_item : ItemInfo{});
    }
    // Reset so that a stray result after this one counts as belonging to no item.
    m_haveItem = false;
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

} // namespace bc::sevenzip
