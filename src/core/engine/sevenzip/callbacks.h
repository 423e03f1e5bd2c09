#pragma once

// Pieces every callback object shares: the password question, progress and
// cancel checks.

#include "core/engine/sevenzip/com_object.h"
#include "core/engine/sevenzip/result.h"

#include <QString>
#include <mutex>

namespace bc::sevenzip {

class Library;

// Remembers the password once given, so that opening and extracting ask the
// user at most once. Shared by the callbacks of one archive.
class PasswordState
{
public:
    explicit PasswordState(std::optional<QString> known = std::nullopt)
        : m_password(std::move(known))
    {}

    // The known password, else the user's answer; nullopt when refused.
    std::optional<QString> obtain(const Callbacks &callbacks);
    bool wasAsked() const { return m_asked; }
    bool wasRefused() const { return m_refused; }
    bool isDefined() const { return m_password.has_value(); }
    std::optional<QString> password() const;
    void forget();

private:
    mutable std::mutex m_mutex;
    std::optional<QString> m_password;
    bool m_asked = false;
    bool m_refused = false;
};

// Answers CryptoGetTextPassword for any callback object.
HRESULT providePassword(const Library &library, PasswordState &state, const Callbacks &callbacks,
                        BSTR *password);

// Reports progress; E_ABORT when cancelled.
HRESULT reportProgress(const Callbacks &callbacks, std::uint64_t current, std::uint64_t total);

class OpenCallback final : public ComObject<IArchiveOpenCallback, ICryptoGetTextPassword>
{
public:
    OpenCallback(const Library &library, PasswordState &password, const Callbacks &callbacks)
        : m_library(library), m_password(password), m_callbacks(callbacks)
    {}

    HRESULT SetTotal(const std::uint64_t *files, const std::uint64_t *bytes) override;
    HRESULT SetCompleted(const std::uint64_t *files, const std::uint64_t *bytes) override;
    HRESULT CryptoGetTextPassword(BSTR *password) override;

private:
    const Library &m_library;
    PasswordState &m_password;
    const Callbacks &m_callbacks;
    std::uint64_t m_totalBytes = 0;
};

} // namespace bc::sevenzip
