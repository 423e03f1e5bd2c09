/*
 * Declares the library's COM-style interfaces as abstract structs whose virtual methods must sit
 * in exactly the library's vtable order, so a pointer the library hands back can be called through
 * them directly. Each interface carries a static iid that is passed to QueryInterface or
 * CreateObject to ask for it, and a Parent alias naming its direct base. Lifetime runs through
 * AddRef and Release alone, because every destructor is protected and non-virtual. The function
 * pointer types at the end describe the module exports that are looked up by name at load time.
 */
#pragma once

// Our declarations of the 7-Zip library's COM-style interfaces. Slot order is
// the library's: IUnknown's three methods, then each interface's own methods
// in declaration order. The Linux build of 7z.so (7-Zip 23 and later in its
// default mode) has no virtual destructor in IUnknown, so none is declared
// here; implementations delete themselves in Release.

#include "core/engine/sevenzip/com_types.h"

namespace bc::sevenzip {

// 7-Zip's interface ids are {23170F69-40C1-278A-0000-00gg00ii0000}.
constexpr GUID makeIid(std::uint8_t group, std::uint8_t id)
{
    // The group lands in byte 3 and the id in byte 5 of the last eight bytes, so makeIid(0x03,
    // 0x01) yields the tail {0, 0, 0, 3, 0, 1, 0, 0} after the fixed first three fields.
    return GUID{0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, id, 0, 0}};
}

struct IUnknown
{
    // This id is written out in full rather than built with makeIid, because IUnknown is not in
    // the library's numbered groups.
    static constexpr GUID iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // On success the object writes a pointer to the requested interface into out, which the caller
    // later gives back with Release.
    virtual HRESULT QueryInterface(const GUID &iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Being protected, this destructor makes deleting through an interface pointer fail to
    // compile, so objects can only end through Release.
    ~IUnknown() = default;
};

// A forward-only byte source; Read stores in processedSize how many of the size bytes it actually
// delivered.
struct ISequentialInStream : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x03, 0x01);
    virtual HRESULT Read(void *data, std::uint32_t size, std::uint32_t *processedSize) = 0;

protected:
    ~ISequentialInStream() = default;
};

// The output counterpart of ISequentialInStream; Write stores in processedSize how many of the
// size bytes it accepted.
struct ISequentialOutStream : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x03, 0x02);
    virtual HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processedSize) = 0;

protected:
    ~ISequentialOutStream() = default;
};

// These values go in the uint32 origin argument of both Seek methods below, which is why the enum
// has that underlying type.
enum SeekOrigin : std::uint32_t
{
    kSeekSet = 0,
    kSeekCur = 1,
    kSeekEnd = 2
};

struct IInStream : ISequentialInStream
{
    using Parent = ISequentialInStream;
    static constexpr GUID iid = makeIid(0x03, 0x03);
    // newPosition receives the position that results after the seek.
    virtual HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) = 0;

protected:
    ~IInStream() = default;
};

// Adds seeking and truncation to a sequential output stream; its Seek uses the same SeekOrigin
// values as IInStream.
struct IOutStream : ISequentialOutStream
{
    using Parent = ISequentialOutStream;
    static constexpr GUID iid = makeIid(0x03, 0x04);
    virtual HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t newSize) = 0;

protected:
    ~IOutStream() = default;
};

// Lets a stream report its total length up front, apart from reading it.
struct IStreamGetSize : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x03, 0x06);
    virtual HRESULT GetSize(std::uint64_t *size) = 0;

protected:
    ~IStreamGetSize() = default;
};

// The progress pair that both extract and update callbacks inherit first, so SetTotal and
// SetCompleted take vtable slots 3 and 4 in each of them.
struct IProgress : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x00, 0x05);
    virtual HRESULT SetTotal(std::uint64_t total) = 0;
    // The completed value arrives through a pointer, not by value.
    virtual HRESULT SetCompleted(const std::uint64_t *completeValue) = 0;

protected:
    ~IProgress() = default;
};

struct ICryptoGetTextPassword : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x05, 0x10);
    virtual HRESULT CryptoGetTextPassword(BSTR *password) = 0;

protected:
    ~ICryptoGetTextPassword() = default;
};

// Unlike ICryptoGetTextPassword, this also reports through passwordIsDefined whether a password
// exists at all.
struct ICryptoGetTextPassword2 : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x05, 0x11);
    virtual HRESULT CryptoGetTextPassword2(std::int32_t *passwordIsDefined, BSTR *password) = 0;

protected:
    ~ICryptoGetTextPassword2() = default;
};

// Open reports its progress here as pointers to file and byte counts.
struct IArchiveOpenCallback : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x06, 0x10);
    virtual HRESULT SetTotal(const std::uint64_t *files, const std::uint64_t *bytes) = 0;
    virtual HRESULT SetCompleted(const std::uint64_t *files, const std::uint64_t *bytes) = 0;

protected:
    ~IArchiveOpenCallback() = default;
};

// Counting the slots, QueryInterface, AddRef and Release take 0 to 2, SetTotal and SetCompleted
// take 3 and 4, and GetStream, PrepareOperation and SetOperationResult take 5 to 7. Moving any
// declaration shifts every later slot.
struct IArchiveExtractCallback : IProgress
{
    using Parent = IProgress;
    static constexpr GUID iid = makeIid(0x06, 0x20);
    virtual HRESULT GetStream(std::uint32_t index, ISequentialOutStream **outStream,
                              std::int32_t askExtractMode) = 0;
    virtual HRESULT PrepareOperation(std::int32_t askExtractMode) = 0;
    // opRes is one of the per-item result codes that operationResultText turns into words.
    virtual HRESULT SetOperationResult(std::int32_t opRes) = 0;

protected:
    ~IArchiveExtractCallback() = default;
};

// The reading side of an archive handler. Its ten methods after IUnknown must stay in this order,
// because the library calls them by position, not by name.
struct IInArchive : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x06, 0x60);
    virtual HRESULT Open(IInStream *stream, const std::uint64_t *maxCheckStartPosition,
                         IArchiveOpenCallback *openCallback) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetNumberOfItems(std::uint32_t *numItems) = 0;
    virtual HRESULT GetProperty(std::uint32_t index, PROPID propID, PROPVARIANT *value) = 0;
    // indices selects numItems entries of the archive; the nonzero testMode runs a test instead of
    // an extraction.
    virtual HRESULT Extract(const std::uint32_t *indices, std::uint32_t numItems,
                            std::int32_t testMode, IArchiveExtractCallback *extractCallback) = 0;
    virtual HRESULT GetArchiveProperty(PROPID propID, PROPVARIANT *value) = 0;
    virtual HRESULT GetNumberOfProperties(std::uint32_t *numProps) = 0;
    virtual HRESULT GetPropertyInfo(std::uint32_t index, BSTR *name, PROPID *propID,
                                    VARTYPE *varType) = 0;
    virtual HRESULT GetNumberOfArchiveProperties(std::uint32_t *numProps) = 0;
    virtual HRESULT GetArchivePropertyInfo(std::uint32_t index, BSTR *name, PROPID *propID,
                                           VARTYPE *varType) = 0;

protected:
    ~IInArchive() = default;
};

// The library pulls each item of an update through this callback, asking for its info, properties
// and data stream by index.
struct IArchiveUpdateCallback : IProgress
{
    using Parent = IProgress;
    static constexpr GUID iid = makeIid(0x06, 0x80);
    virtual HRESULT GetUpdateItemInfo(std::uint32_t index, std::int32_t *newData,
                                      std::int32_t *newProps, std::uint32_t *indexInArchive) = 0;
    virtual HRESULT GetProperty(std::uint32_t index, PROPID propID, PROPVARIANT *value) = 0;
    virtual HRESULT GetStream(std::uint32_t index, ISequentialInStream **inStream) = 0;
    virtual HRESULT SetOperationResult(std::int32_t operationResult) = 0;

protected:
    ~IArchiveUpdateCallback() = default;
};

// It appends the volume methods after every slot of IArchiveUpdateCallback, so it can be passed
// wherever that interface is expected.
struct IArchiveUpdateCallback2 : IArchiveUpdateCallback
{
    using Parent = IArchiveUpdateCallback;
    static constexpr GUID iid = makeIid(0x06, 0x82);
    virtual HRESULT GetVolumeSize(std::uint32_t index, std::uint64_t *size) = 0;
    virtual HRESULT GetVolumeStream(std::uint32_t index, ISequentialOutStream **volumeStream) = 0;

protected:
    ~IArchiveUpdateCallback2() = default;
};

// UpdateItems writes a whole archive of numItems entries to outStream, drawing each item from
// updateCallback.
struct IOutArchive : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x06, 0xA0);
    virtual HRESULT UpdateItems(ISequentialOutStream *outStream, std::uint32_t numItems,
                                IArchiveUpdateCallback *updateCallback) = 0;
    virtual HRESULT GetFileTimeType(std::uint32_t *type) = 0;

protected:
    ~IOutArchive() = default;
};

// names and values are parallel arrays of numProps entries each.
struct ISetProperties : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x06, 0x03);
    virtual HRESULT SetProperties(const wchar_t *const *names, const PROPVARIANT *values,
                                  std::uint32_t numProps) = 0;

protected:
    ~ISetProperties() = default;
};

// The codecs (arc packs through the LZMA2 encoder and the x86 branch filter).
struct ICompressProgressInfo : IUnknown
{
    using Parent = IUnknown;
    // inSize and outSize are passed as pointers.
    static constexpr GUID iid = makeIid(0x04, 0x04);
    virtual HRESULT SetRatioInfo(const std::uint64_t *inSize, const std::uint64_t *outSize) = 0;

protected:
    ~ICompressProgressInfo() = default;
};

struct ICompressCoder : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x04, 0x05);
    virtual HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream,
                         const std::uint64_t *inSize, const std::uint64_t *outSize,
                         ICompressProgressInfo *progress) = 0;

protected:
    ~ICompressCoder() = default;
};

struct ICompressSetCoderProperties : IUnknown
{
    using Parent = IUnknown;
    // propIds and props are parallel arrays of numProps entries each, with ids from CoderPropId.
    static constexpr GUID iid = makeIid(0x04, 0x20);
    virtual HRESULT SetCoderProperties(const PROPID *propIds, const PROPVARIANT *props,
                                       std::uint32_t numProps) = 0;

protected:
    ~ICompressSetCoderProperties() = default;
};

struct ICompressFilter : IUnknown
{
    using Parent = IUnknown;
    static constexpr GUID iid = makeIid(0x04, 0x40);
    virtual HRESULT Init() = 0;
    // Converts in place; returns how many bytes it converted (a few at the end may wait
    // for more input).
    virtual std::uint32_t Filter(std::uint8_t *data, std::uint32_t size) = 0;

protected:
    ~ICompressFilter() = default;
};

// Coder property ids (NCoderPropID) and method property ids.
enum CoderPropId : PROPID
{
    kCoderDictionarySize = 1,
    kCoderNumThreads = 13,
    kCoderLevel = 15,
};
enum MethodPropId : PROPID
{
    kMethodId = 0,
};

// Functions the module exports (looked up with dlsym).
using FnCreateObject = HRESULT (*)(const GUID *clsid, const GUID *iid, void **outObject);
using FnGetNumberOfFormats = HRESULT (*)(std::uint32_t *numFormats);
using FnGetHandlerProperty2 = HRESULT (*)(std::uint32_t formatIndex, PROPID propID,
                                          PROPVARIANT *value);
using FnGetModuleProp = HRESULT (*)(PROPID propID, PROPVARIANT *value);
using FnGetNumberOfMethods = HRESULT (*)(std::uint32_t *numMethods);
using FnGetMethodProperty = HRESULT (*)(std::uint32_t codecIndex, PROPID propID,
                                        PROPVARIANT *value);
using FnCreateEncoder = HRESULT (*)(std::uint32_t index, const GUID *iid, void **outObject);
using FnSysAllocStringLen = BSTR (*)(const wchar_t *text, std::uint32_t length);
using FnSysAllocStringByteLen = BSTR (*)(const char *data, std::uint32_t length);
using FnSysFreeString = void (*)(BSTR text);
using FnSysStringByteLen = std::uint32_t (*)(BSTR text);
using FnVariantClear = HRESULT (*)(PROPVARIANT *value);

} // namespace bc::sevenzip
