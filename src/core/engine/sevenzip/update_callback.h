#pragma once

// Feeds the library the items of an archive being written: which old items
// stay, their new names, and the data of the new ones.

#include "core/engine/sevenzip/callbacks.h"
#include "core/engine/sevenzip/update_plan.h"

#include <vector>

namespace bc::sevenzip {

class Library;

class UpdateCallback final
    : public ComObject<IArchiveUpdateCallback2, ICryptoGetTextPassword2, ICryptoGetTextPassword>
{
public:
    UpdateCallback(const Library &library, const std::vector<OutItem> &items, IInArchive *source,
                   PasswordState &sourcePassword, std::optional<QString> newPassword,
                   const Callbacks &callbacks);

    // Set when a file to add could not be read.
    QString ioError() const { return m_ioError; }

    HRESULT SetTotal(std::uint64_t total) override;
    HRESULT SetCompleted(const std::uint64_t *completeValue) override;
    HRESULT GetUpdateItemInfo(std::uint32_t index, std::int32_t *newData, std::int32_t *newProps,
                              std::uint32_t *indexInArchive) override;
    HRESULT GetProperty(std::uint32_t index, PROPID propID, PROPVARIANT *value) override;
    HRESULT GetStream(std::uint32_t index, ISequentialInStream **inStream) override;
    HRESULT SetOperationResult(std::int32_t operationResult) override;
    HRESULT GetVolumeSize(std::uint32_t index, std::uint64_t *size) override;
    HRESULT GetVolumeStream(std::uint32_t index, ISequentialOutStream **volumeStream) override;
    HRESULT CryptoGetTextPassword2(std::int32_t *passwordIsDefined, BSTR *password) override;
    HRESULT CryptoGetTextPassword(BSTR *password) override;

private:
    const Library &m_library;
    const std::vector<OutItem> &m_items;
    IInArchive *m_source;
    PasswordState &m_sourcePassword;
    std::optional<QString> m_newPassword;
    const Callbacks &m_callbacks;
    std::uint64_t m_total = 0;
    QString m_ioError;
};

} // namespace bc::sevenzip
