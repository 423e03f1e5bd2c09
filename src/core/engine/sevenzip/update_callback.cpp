/*
 * Answers the library's questions while it writes an archive, indexed by position in the OutItem
 * list from buildOutItems. Kept items point back at their old index and take most properties from
 * the source archive. New items describe themselves and open their disk file in GetStream. The new
 * password goes out through CryptoGetTextPassword2, and a file that cannot be opened leaves its
 * message in ioError and fails the write. The items, source password and callbacks are held by
 * reference and must outlive this object.
 */
#include "core/engine/sevenzip/update_callback.h"

#include "core/engine/sevenzip/file_streams.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/prop_variant.h"

#include <QCoreApplication>

namespace bc::sevenzip {

UpdateCallback::UpdateCallback(const Library &library, const std::vector<OutItem> &items,
                               IInArchive *source, PasswordState &sourcePassword,
                               std::optional<QString> newPassword, const Callbacks &callbacks)
    : m_library(library), m_items(items), m_source(source), m_sourcePassword(sourcePassword),
      m_newPassword(std::move(newPassword)), m_callbacks(callbacks)
{}

HRESULT UpdateCallback::SetTotal(std::uint64_t total)
{
    m_total = total;
    return reportProgress(m_callbacks, 0, total);
}

HRESULT UpdateCallback::SetCompleted(const std::uint64_t *completeValue)
{
    return reportProgress(m_callbacks, completeValue ? *completeValue : 0, m_total);
}

HRESULT UpdateCallback::GetUpdateItemInfo(std::uint32_t index, std::int32_t *newData,
                                          std::int32_t *newProps, std::uint32_t *indexInArchive)
{
    if (index >= m_items.size())
        return E_INVALIDARG;
    const OutItem &item = m_items[index];
    const bool isNew = item.kind == OutItem::Kind::New;
    // Only New items bring data; only plain Keep items keep old properties, so a renamed item
    // sends new ones, chiefly its path.
    if (newData)
        *newData = isNew ? 1 : 0;
    if (newProps)
        *newProps = item.kind == OutItem::Kind::Keep ? 0 : 1;
    // New items have no old index and are given all ones.
    if (indexInArchive)
        *indexInArchive = isNew ? 0xFFFFFFFFu : item.oldIndex;
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT UpdateCallback::GetProperty(std::uint32_t index, PROPID propID, PROPVARIANT *value)
{
    if (!value || index >= m_items.size())
        return E_INVALIDARG;
    *value = PROPVARIANT{};
    const OutItem &item = m_items[index];
    try {
        // Every item is marked as not an anti-item.
        if (propID == kpidIsAnti) {
            setVariantBool(value, false);
            return S_OK;
        }
        // The path always comes from the OutItem, which is how a rename takes effect.
        if (propID == kpidPath)
            return setVariantString(m_library, value, item.path) ? S_OK : E_OUTOFMEMORY;
        if (item.kind != OutItem::Kind::New) {
            // A renamed item keeps everything but its name.
            return m_source ? m_source->GetProperty(item.oldIndex, propID, value) : S_OK;
        }
        switch (propID) {
        case kpidIsDir:
            setVariantBool(value, item.isDir);
            break;
        case kpidSize:
            setVariantUInt64(value, item.isDir ? 0 : item.size); // tar wants it for folders too
            break;
        case kpidMTime:
            if (item.modified.isValid())
                setVariantFileTime(value, item.modified);
            break;
        case kpidAttrib:
            // The POSIX mode goes in the high 16 bits: a regular rw-r--r-- file has mode 0100644
            // (0x81A4), giving kAttribArchive | kAttribUnixExtension | 0x81A40000.
            setVariantUInt32(value, (item.isDir ? kAttribDirectory : kAttribArchive) |
                                        kAttribUnixExtension | (item.posixMode << 16));
            break;
        case kpidPosixAttrib:
            setVariantUInt32(value, item.posixMode);
            break;
        default:
            break;
        }
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UpdateCallback::GetStream(std::uint32_t index, ISequentialInStream **inStream)
{
    if (!inStream || index >= m_items.size())
        return E_INVALIDARG;
    *inStream = nullptr;
    if (m_callbacks.cancelled())
        return E_ABORT;
    const OutItem &item = m_items[index];
    // Kept items and folders get a null stream with S_OK.
    if (item.kind != OutItem::Kind::New || item.isDir)
        return S_OK;
    auto stream = makeCom<InFileStream>(item.diskPath);
    if (!stream->open()) {
        // Writing the archive without a file that was asked for would report
        // success for an incomplete result: stop instead.
        m_ioError =
            QCoreApplication::translate("bc::sevenzip::UpdateCallback", "Cannot read %1: %2")
                .arg(item.diskPath, stream->errorString());
        return E_FAIL;
    }
    *inStream = stream.get();
    (*inStream)->AddRef();
    return S_OK;
}

HRESULT UpdateCallback::SetOperationResult(std::int32_t)
{
    return m_callbacks.cancelled() ? E_ABORT : S_OK;
}

HRESULT UpdateCallback::GetVolumeSize(std::uint32_t, std::uint64_t *)
{
    return S_FALSE; // one volume, no size limit
}

HRESULT UpdateCallback::GetVolumeStream(std::uint32_t, ISequentialOutStream **volumeStream)
{
    if (volumeStream)
        *volumeStream = nullptr;
    return E_NOTIMPL;
}

HRESULT UpdateCallback::CryptoGetTextPassword2(std::int32_t *passwordIsDefined, BSTR *password)
{
    if (!passwordIsDefined || !password)
        return E_INVALIDARG;
    // An empty new password counts as no password.
    const bool defined = m_newPassword.has_value() && !m_newPassword->isEmpty();
    *passwordIsDefined = defined ? 1 : 0;
    *password = m_library.allocString(defined ? *m_newPassword : QString());
    return *password ? S_OK : E_OUTOFMEMORY;
}

HRESULT UpdateCallback::CryptoGetTextPassword(BSTR *password)
{
    // Asked when old encrypted data must be decoded again (a solid block
    // that loses an item).
    return providePassword(m_library, m_sourcePassword, m_callbacks, password);
}

} // namespace bc::sevenzip
