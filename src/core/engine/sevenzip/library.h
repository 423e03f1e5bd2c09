#pragma once

// The 7-Zip codec library, loaded once at run time, and its format list.

#include "core/engine/sevenzip/formats.h"
#include "core/engine/sevenzip/interfaces.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace bc::sevenzip {

class Library
{
public:
    // The shared instance, loaded from defaultSearchFolders() on first use
    // (thread-safe).
    static const Library &instance();

    // The program folder, then /usr/lib/p7zip and /usr/lib/7zip.
    static QStringList defaultSearchFolders();

    // Loads 7z.so from the first of folders that has it.
    explicit Library(const QStringList &folders);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // Why loading failed, ready to show to the user.
    QString errorMessage() const { return m_error; }
    QString path() const { return m_path; }
    // Major version in the high 16 bits, minor in the low ones.
    std::uint32_t version() const { return m_version; }
    std::uint32_t interfaceType() const { return m_interfaceType; }

    const std::vector<FormatInfo> &formats() const { return m_formats; }
    const FormatInfo *formatByName(const QString &name) const;
    // Formats whose extension list holds the name's extension, in the
    // library's order; empty when none fits.
    std::vector<const FormatInfo *> findDecompressFormats(const QString &fileName) const;
    // The same, limited to formats that can write.
    std::vector<const FormatInfo *> findUpdateFormats(const QString &fileName) const;
    // The one writable format for a new archive of that name, or null.
    const FormatInfo *findCompressFormat(const QString &fileName) const;
    // Formats whose signature matches the head of the file, in library order.
    std::vector<const FormatInfo *> findFormatsBySignature(const QString &filePath) const;

    // Raw access for the archive classes.
    template <typename T> HRESULT createObject(const FormatInfo &format, T **out) const
    {
        if (!m_createObject)
            return E_FAIL;
        return m_createObject(&format.classId, &T::iid, reinterpret_cast<void **>(out));
    }
    BSTR allocString(const QString &text) const;
    void freeString(BSTR text) const;
    void clearVariant(PROPVARIANT *value) const;
    std::uint32_t stringByteLength(BSTR text) const;

private:
    bool resolve(void *handle);
    void readModuleInfo();
    void readFormats();

    void *m_handle = nullptr;
    QString m_path;
    QString m_error;
    std::uint32_t m_version = 0;
    std::uint32_t m_interfaceType = 0;
    std::vector<FormatInfo> m_formats;

    FnCreateObject m_createObject = nullptr;
    FnGetNumberOfFormats m_getNumberOfFormats = nullptr;
    FnGetHandlerProperty2 m_getHandlerProperty2 = nullptr;
    FnGetModuleProp m_getModuleProp = nullptr;
    FnSysAllocStringLen m_sysAllocStringLen = nullptr;
    FnSysFreeString m_sysFreeString = nullptr;
    FnSysStringByteLen m_sysStringByteLen = nullptr;
    FnVariantClear m_variantClear = nullptr;
};

} // namespace bc::sevenzip
