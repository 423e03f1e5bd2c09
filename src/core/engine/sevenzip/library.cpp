/*
 * Finds 7z.so in a list of folders, loads it with dlopen, resolves its exports, rejects builds
 * whose interface layout or version does not fit, and then reads its table of archive formats. A
 * failure at any step stops the sequence and leaves a translated message in m_error. Once loaded,
 * the format table answers lookups by name, file extension or leading signature bytes. The string
 * and variant helpers allocate and free through the library's own exported functions.
 */
#include "core/engine/sevenzip/library.h"

#include "core/engine/sevenzip/prop_variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace bc::sevenzip {

namespace {

constexpr auto kLibraryFileName = "7z.so";
// Our interface declarations need a library without a virtual destructor in
// IUnknown; 7-Zip builds for Linux have that layout from version 23 on.
constexpr std::uint32_t kMinimumVersion = 23u << 16;

// Without a QCoreApplication, the folder comes from resolving the process's /proc/self/exe link.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("bc::sevenzip::Library", text);
}

} // namespace

// The function-local static is built once, on the first call, from the default folders; a load
// failure is kept in that same instance for every later caller.
const Library &Library::instance()
{
    static const Library library(defaultSearchFolders());
    return library;
}

// Search order matters, because the constructor takes the first folder that holds the file.
QStringList Library::defaultSearchFolders()
{
    return {programFolder(), QStringLiteral("/usr/lib/p7zip"), QStringLiteral("/usr/lib/7zip")};
}

Library::Library(const QStringList &folders)
{
    QString candidate;
    for (const QString &folder : folders) {
        const QString file = QDir(folder).filePath(QLatin1String(kLibraryFileName));
        if (QFileInfo::exists(file)) {
            candidate = file;
            break;
        }
    }
    if (candidate.isEmpty()) {
        m_error = tr("The 7-Zip library 7z.so was not found (looked in %1). "
                     "Install the package \"p7zip-full\".")
                      .arg(folders.join(QStringLiteral(", ")));
        return;
    }
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than on a
    // later call.
    void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        m_error = tr("The 7-Zip library %1 could not be loaded: %2. "
                     "Reinstall the package \"p7zip-full\".")
                      .arg(candidate, QString::fromLocal8Bit(dlerror()));
        return;
    }
    // The path is stored before resolve, whose error message names it.
    m_path = candidate;
    if (!resolve(handle)) {
        dlclose(handle);
        return;
    }
    m_handle = handle;
    readModuleInfo();
    // A layout or version mismatch unloads the library again and skips readFormats.
    if (!m_error.isEmpty()) {
        m_handle = nullptr;
        dlclose(handle);
        return;
    }
    readFormats();
}

Library::~Library()
{
    // Objects of the library may outlive a test's Library; the shared
    // instance lives until exit. Unloading buys nothing, so keep it mapped.
}

// All eight exports must resolve; if any one is missing, the library counts as unusable and
// resolve returns false.
bool Library::resolve(void *handle)
{
    auto sym = [handle](const char *name) { return dlsym(handle, name); };
    m_createObject = reinterpret_cast<FnCreateObject>(sym("CreateObject"));
    m_getNumberOfFormats = reinterpret_cast<FnGetNumberOfFormats>(sym("GetNumberOfFormats"));
    m_getHandlerProperty2 = reinterpret_cast<FnGetHandlerProperty2>(sym("GetHandlerProperty2"));
    m_getModuleProp = reinterpret_cast<FnGetModuleProp>(sym("GetModuleProp"));
    m_sysAllocStringLen = reinterpret_cast<FnSysAllocStringLen>(sym("SysAllocStringLen"));
    m_sysFreeString = reinterpret_cast<FnSysFreeString>(sym("SysFreeString"));
    m_sysStringByteLen = reinterpret_cast<FnSysStringByteLen>(sym("SysStringByteLen"));
    m_variantClear = reinterpret_cast<FnVariantClear>(sym("VariantClear"));
    if (m_createObject && m_getNumberOfFormats && m_getHandlerProperty2 && m_getModuleProp &&
        m_sysAllocStringLen && m_sysFreeString && m_sysStringByteLen && m_variantClear)
        return true;
    m_error = tr("The file %1 is not a 7-Zip library this program can use "
                 "(an older p7zip?). Install the package \"p7zip-full\" of version 23 or later.")
                  .arg(m_path);
    m_createObject = nullptr;
    return false;
}

void Library::readModuleInfo()
{
    // Both properties must be readable. A type value that cannot be read as a number becomes ~0
    // and a version that cannot be read becomes 0, so either one fails the check below.
    PropVariant type(*this);
    PropVariant version(*this);
    if (m_getModuleProp(kModuleInterfaceType, type.get()) != S_OK ||
        m_getModuleProp(kModuleVersion, version.get()) != S_OK) {
        m_error = tr("The 7-Zip library %1 does not report its version.").arg(m_path);
        return;
    }
    m_interfaceType = static_cast<std::uint32_t>(type.toUInt64().value_or(~0ull));
    m_version = static_cast<std::uint32_t>(version.toUInt64().value_or(0));
    // The version packs the major number above bit 16 and the minor below it, so 23.01 is (23 <<
    // 16) | 1 = 1507329; the message prints it as "23.01", padding the minor part to two digits.
    if (m_interfaceType != kInterfaceTypeNoVirtualDestructor || m_version < kMinimumVersion) {
        m_error = tr("The 7-Zip library %1 (version %2.%3, interface type %4) has an interface "
                     "this program cannot use. Install the package \"p7zip-full\" of version "
                     "23 or later.")
                      .arg(m_path)
                      .arg(m_version >> 16)
                      .arg(m_version & 0xFFFF, 2, 10, QLatin1Char('0'))
                      .arg(m_interfaceType);
    }
}

// Formats without a class id of exactly sizeof(GUID) bytes are skipped, so a format's position in
// m_formats can differ from the library's index; info.index keeps the library's index.
void Library::readFormats()
{
    std::uint32_t count = 0;
    if (m_getNumberOfFormats(&count) != S_OK)
        return;
    m_formats.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        FormatInfo info;
        info.index = i;
        PropVariant v(*this);
        // Clearing before each query releases the previous property's value held in v.
        auto get = [&](PROPID id) {
            v.clear();
            return m_getHandlerProperty2(i, id, v.get()) == S_OK;
        };
        if (get(kHandlerName))
            info.name = v.toString().value_or(QString());
        if (!get(kHandlerClassId))
            continue;
        const QByteArray clsid = v.toBytes().value_or(QByteArray());
        if (clsid.size() != sizeof(GUID))
            continue;
        std::memcpy(&info.classId, clsid.constData(), sizeof(GUID));
        if (get(kHandlerExtension))
            info.extensions = v.toString().value_or(QString()).toLower().split(QLatin1Char(' '),
                                                                               Qt::SkipEmptyParts);
        if (get(kHandlerAddExtension))
            info.addExtensions =
                v.toString().value_or(QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (get(kHandlerUpdate))
            info.canUpdate = v.toBool().value_or(false);
        if (get(kHandlerSignature)) {
            const QByteArray sig = v.toBytes().value_or(QByteArray());
            if (!sig.isEmpty())
                info.signatures.append(sig);
        }
        if (get(kHandlerMultiSignature)) {
            // Each signature is preceded by its length in one byte.
            const QByteArray all = v.toBytes().value_or(QByteArray());
            // Example: the bytes {2, a, b, 3, c, d, e} give the signatures "ab" and "cde". A zero
            // length, or a length that would run past the end, stops the parse.
            for (qsizetype pos = 0; pos < all.size();) {
                const auto len = static_cast<quint8>(all.at(pos));
                if (len == 0 || pos + 1 + len > all.size())
                    break;
                info.signatures.append(all.mid(pos + 1, len));
                pos += 1 + len;
            }
        }
        if (get(kHandlerSignatureOffset))
            info.signatureOffset = static_cast<std::uint32_t>(v.toUInt64().value_or(0));
        if (get(kHandlerFlags))
            info.flags = static_cast<std::uint32_t>(v.toUInt64().value_or(0));
        m_formats.push_back(std::move(info));
    }
}

// Returns the first format whose name matches, ignoring case, or null when none does.
const FormatInfo *Library::formatByName(const QString &name) const
{
    for (const FormatInfo &f : m_formats) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// A name with no extension matches no format; matches come back in the library's format order.
std::vector<const FormatInfo *> Library::findDecompressFormats(const QString &fileName) const
{
    std::vector<const FormatInfo *> result;
    const QString ext = extensionOf(fileName);
    if (ext.isEmpty())
        return result;
    for (const FormatInfo &f : m_formats) {
        if (f.hasExtension(ext))
            result.push_back(&f);
    }
    return result;
}

std::vector<const FormatInfo *> Library::findUpdateFormats(const QString &fileName) const
{
    std::vector<const FormatInfo *> result;
    for (const FormatInfo *f : findDecompressFormats(fileName)) {
        if (f->canUpdate)
            result.push_back(f);
    }
    return result;
}

// The first matching format that can update is chosen.
const FormatInfo *Library::findCompressFormat(const QString &fileName) const
{
    const auto formats = findUpdateFormats(fileName);
    return formats.empty() ? nullptr : formats.front();
}

// Only the first 64 KiB are read, so a signature lying past that point cannot match. Each format
// is listed at most once, on its first matching signature.
std::vector<const FormatInfo *> Library::findFormatsBySignature(const QString &filePath) const
{
    std::vector<const FormatInfo *> result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Enough for the deepest signature offset (ISO's volume descriptor).
    const QByteArray head = file.read(64 * 1024);
    for (const FormatInfo &f : m_formats) {
        for (const QByteArray &sig : f.signatures) {
            if (head.size() >= qsizetype(f.signatureOffset) + sig.size() &&
                head.mid(f.signatureOffset, sig.size()) == sig) {
                result.push_back(&f);
                break;
            }
        }
    }
    return result;
}

// The text goes through std::wstring so the library's allocator receives wchar_t units along with
// their count.
BSTR Library::allocString(const QString &text) const
{
    if (!m_sysAllocStringLen)
        return nullptr;
    const std::wstring wide = text.toStdWString();
    return m_sysAllocStringLen(wide.c_str(), static_cast<std::uint32_t>(wide.size()));
}

void Library::freeString(BSTR text) const
{
    if (text && m_sysFreeString)
        m_sysFreeString(text);
}

// Without the export, the variant is only marked empty; nothing it holds is freed.
void Library::clearVariant(PROPVARIANT *value) const
{
    if (m_variantClear)
        m_variantClear(value);
    else
        value->vt = VT_EMPTY;
}

// A null string, or a missing export, gives 0.
std::uint32_t Library::stringByteLength(BSTR text) const
{
    return text && m_sysStringByteLen ? m_sysStringByteLen(text) : 0;
}

} // namespace bc::sevenzip
