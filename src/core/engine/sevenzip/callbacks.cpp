/*
 * Implements the password memory and the progress and cancel plumbing shared by the library's
 * callback objects, plus the open callback built on them.
 */
#include "core/engine/sevenzip/callbacks.h"

#include "core/engine/sevenzip/library.h"

namespace bc::sevenzip {

// The mutex is held across the question, so a second caller waits and then reuses the first
// answer. A missing callback, an exception or nullopt all count as a refusal.
std::optional<QString> PasswordState::obtain(const Callbacks &callbacks)
{
    std::lock_guard lock(m_mutex);
    if (m_password)
        return m_password;
    m_asked = true;
    if (!callbacks.askPassword) {
        m_refused = true;
        return std::nullopt;
    }
    std::optional<QString> answer;
    try {
        answer = callbacks.askPassword();
    } catch (...) {
        answer.reset();
    }
    if (!answer) {
        m_refused = true;
        return std::nullopt;
    }
    m_password = answer;
    return m_password;
}

std::optional<QString> PasswordState::password() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

// Only the password is cleared; the asked and refused flags stay set.
void PasswordState::forget()
{
    std::lock_guard lock(m_mutex);
    m_password.reset();
}

HRESULT providePassword(const Library &library, PasswordState &state, const Callbacks &callbacks,
                        BSTR *password)
{
    if (!password)
        return E_INVALIDARG;
    *password = nullptr;
    // A refusal becomes E_ABORT, which writeArchive separates from a cancel by checking
    // wasRefused.
    const std::optional<QString> answer = state.obtain(callbacks);
    if (!answer)
        return E_ABORT;
    *password = library.allocString(*answer);
    return *password ? S_OK : E_OUTOFMEMORY;
}

// Cancel is checked before and after the progress callback, so a cancel raised during it still
// stops the run. Exceptions are turned into E_FAIL so they never cross into the library.
HRESULT reportProgress(const Callbacks &callbacks, std::uint64_t current, std::uint64_t total)
{
    if (callbacks.cancelled())
        return E_ABORT;
    if (callbacks.progress) {
        try {
            callbacks.progress(current, total);
        } catch (...) {
            return E_FAIL;
        }
    }
    return callbacks.cancelled() ? E_ABORT : S_OK;
}

// Only the byte total is kept; it becomes the denominator for SetCompleted.
HRESULT OpenCallback::SetTotal(const std::uint64_t *, const std::uint64_t *bytes)
{
    if (bytes)
        m_totalBytes = *bytes;
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT OpenCallback::SetCompleted(const std::uint64_t *, const std::uint64_t *bytes)
{
    if (bytes)
        return reportProgress(m_callbacks, *bytes, m_totalBytes);
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR *password)
{
    return providePassword(m_library, m_password, m_callbacks, password);
}

} // namespace bc::sevenzip
