/*
 * Declares the scalar types, HRESULT codes, GUID and PROPVARIANT layouts, and the numeric ids used
 * when talking to the codec library. The adapter passes these across the library boundary
 * unchanged. The static_asserts pin the struct sizes, and every enum value must match the
 * library's numbering exactly, so none may be renumbered.
 */
#pragma once

// The plain types of the 7-Zip codec library's COM-style interface as the
// Linux build of 7z.so lays them out (see docs/sevenzip-adapter.md).

#include <cstdint>

namespace bc::sevenzip {

using HRESULT = std::int32_t; // LONG is 32-bit in the library's Linux build
using ULONG = std::uint32_t;
using PROPID = std::uint32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using BSTR = wchar_t *; // 32-bit wchar_t; a 32-bit byte count precedes the text

// Success codes are zero or positive. Failure codes have the top bit set, so they are negative as
// a signed HRESULT; the cast keeps the bit pattern of the unsigned literal.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_NEGATIVE_SEEK = static_cast<HRESULT>(0x80070083u);

// True is all bits set (-1), not 1.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Identifies an interface. Equality compares every field, and QueryInterface matching relies on
// it.
struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend bool operator==(const GUID &a, const GUID &b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
            return false;
        for (int i = 0; i < 8; ++i) {
            if (a.data4[i] != b.data4[i])
                return false;
        }
        return true;
    }
};
// 4 + 2 + 2 + 8 bytes with no padding; any padding would break the comparison with the library's
// ids.
static_assert(sizeof(GUID) == 16);

// A 64-bit time split into two 32-bit halves, low half first, so its alignment inside PROPVARIANT
// stays 4 bytes.
struct FILETIME
{
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

enum VarType : VARTYPE
{
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_FILETIME = 64,
};

// vt says which union member is valid. The three reserved words bring the header to 8 bytes, so
// the union starts at offset 8.
struct PROPVARIANT
{
    VARTYPE vt;
    std::uint16_t wReserved1;
    std::uint16_t wReserved2;
    std::uint16_t wReserved3;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        std::int64_t hVal;
        std::uint64_t uhVal;
        VARIANT_BOOL boolVal;
        std::int32_t scode;
        FILETIME filetime;
        // Strings come from the library's allocator and are released with Library::clearVariant,
        // as applyOptions does.
        BSTR bstrVal;
    };
};
static_assert(sizeof(PROPVARIANT) == 16);

// Item and archive property ids (kpid...).
enum PropId : PROPID
{
    // The gaps in the numbering are ids left out of this enum; the listed ones must keep the
    // library's values.
    kpidNoProperty = 0,
    kpidMainSubfile = 1,
    kpidHandlerItemIndex = 2,
    kpidPath = 3,
    kpidName = 4,
    kpidExtension = 5,
    kpidIsDir = 6,
    kpidSize = 7,
    kpidPackSize = 8,
    kpidAttrib = 9,
    kpidCTime = 10,
    kpidATime = 11,
    kpidMTime = 12,
    kpidSolid = 13,
    kpidCommented = 14,
    kpidEncrypted = 15,
    kpidSplitBefore = 16,
    kpidSplitAfter = 17,
    kpidDictionarySize = 18,
    kpidCRC = 19,
    kpidType = 20,
    kpidIsAnti = 21,
    kpidMethod = 22,
    kpidHostOS = 23,
    kpidFileSystem = 24,
    kpidUser = 25,
    kpidGroup = 26,
    kpidBlock = 27,
    kpidComment = 28,
    kpidPosition = 29,
    kpidPrefix = 30,
    kpidNumSubDirs = 31,
    kpidNumSubFiles = 32,
    kpidUnpackVer = 33,
    kpidVolume = 34,
    kpidIsVolume = 35,
    kpidOffset = 36,
    kpidLinks = 37,
    kpidNumBlocks = 38,
    kpidNumVolumes = 39,
    kpidPhySize = 44,
    kpidHeadersSize = 45,
    kpidPosixAttrib = 53,
    kpidSymLink = 54,
    kpidError = 55,
    kpidErrorType = 69,
    kpidNumErrors = 70,
    kpidErrorFlags = 71,
    kpidWarningFlags = 72,
    kpidWarning = 73,
    kpidHardLink = 90,
};

// Properties of a format handler (GetHandlerProperty2).
enum HandlerPropId : PROPID
{
    kHandlerName = 0,
    kHandlerClassId = 1,
    kHandlerExtension = 2,
    kHandlerAddExtension = 3,
    kHandlerUpdate = 4,
    kHandlerKeepName = 5,
    kHandlerSignature = 6,
    kHandlerMultiSignature = 7,
    kHandlerSignatureOffset = 8,
    kHandlerAltStreams = 9,
    kHandlerNtSecure = 10,
    kHandlerFlags = 11,
};

// GetModuleProp ids and the interface types it reports.
enum ModulePropId : PROPID
{
    kModuleInterfaceType = 0,
    kModuleVersion = 1,
};
// Values reported for kModuleInterfaceType: whether the library's interfaces were built with a
// virtual destructor.
inline constexpr std::uint32_t kInterfaceTypeNoVirtualDestructor = 0;
inline constexpr std::uint32_t kInterfaceTypeVirtualDestructor = 1;

// Extraction: what the library asks for, and how each item ended.
enum AskMode : std::int32_t
{
    // Only kAskExtract makes ExtractCallback::GetStream open a file; the other modes get no
    // stream.
    kAskExtract = 0,
    kAskTest = 1,
    kAskSkip = 2,
    kAskReadExternal = 3,
};

enum OperationResult : std::int32_t
{
    // Only kOpOk counts as success; ExtractCallback keeps an item's file only for this result.
    kOpOk = 0,
    kOpUnsupportedMethod = 1,
    kOpDataError = 2,
    kOpCrcError = 3,
    kOpUnavailable = 4,
    kOpUnexpectedEnd = 5,
    kOpDataAfterEnd = 6,
    kOpIsNotArc = 7,
    kOpHeadersError = 8,
    kOpWrongPassword = 9,
};

// Bits of kpidErrorFlags after Open.
enum ErrorFlag : std::uint32_t
{
    // These bits can combine. For example, 0x22 means HeadersError together with UnexpectedEnd.
    kErrIsNotArc = 1u << 0,
    kErrHeadersError = 1u << 1,
    kErrEncryptedHeadersError = 1u << 2,
    kErrUnavailableStart = 1u << 3,
    kErrUnconfirmedStart = 1u << 4,
    kErrUnexpectedEnd = 1u << 5,
    kErrDataAfterEnd = 1u << 6,
    kErrUnsupportedMethod = 1u << 7,
    kErrUnsupportedFeature = 1u << 8,
    kErrDataError = 1u << 9,
    kErrCrcError = 1u << 10,
};

// Windows attribute bits the library uses; the high 16 bits carry the POSIX
// mode when kAttribUnixExtension is set.
inline constexpr std::uint32_t kAttribReadOnly = 0x1;
inline constexpr std::uint32_t kAttribDirectory = 0x10;
inline constexpr std::uint32_t kAttribArchive = 0x20;
// For example, attributes 0x81A48000 have this bit set, so the POSIX mode is the high half,
// 0x81A4, which is a regular file with mode 0644.
inline constexpr std::uint32_t kAttribUnixExtension = 0x8000;

} // namespace bc::sevenzip
