#include "sevenzip_lzma2.h"

#include "core/engine/sevenzip/com_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace arc {

namespace sz = bc::sevenzip;

namespace {

constexpr std::uint64_t kLzma2Id = 0x21;
constexpr std::uint64_t kX86Id = 0x3030103;
// The interface of 7-Zip 23 and later without a virtual destructor, as the
// program's own adapter requires.
constexpr std::uint32_t kMinimumVersion = 23u << 16;

// The folders the program looks in for 7z.so, in its order: the program's
// own folder first.
std::vector<std::string> libraryCandidates()
{
    std::vector<std::string> folders;
    std::string self(4096, '\0');
    const ssize_t len = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (len > 0) {
        self.resize(std::size_t(len));
        folders.push_back(self.substr(0, self.rfind('/')));
    }
    folders.push_back("/usr/lib/p7zip");
    folders.push_back("/usr/lib/7zip");
    for (std::string &folder : folders)
        folder += "/7z.so";
    return folders;
}

std::optional<std::uint64_t> unsignedValue(const sz::PROPVARIANT &v)
{
    if (v.vt == sz::VT_UI4)
        return v.ulVal;
    if (v.vt == sz::VT_UI8)
        return v.uhVal;
    return std::nullopt;
}

class MemoryInStream final : public sz::ComObject<sz::ISequentialInStream>
{
public:
    MemoryInStream(const std::uint8_t *data, std::size_t size) : m_data(data), m_left(size) {}
    sz::HRESULT Read(void *data, std::uint32_t size, std::uint32_t *processed) override
    {
        const std::size_t n = std::min<std::size_t>(size, m_left);
        if (n > 0)
            std::memcpy(data, m_data, n);
        m_data += n;
        m_left -= n;
        if (processed)
            *processed = std::uint32_t(n);
        return sz::S_OK;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_left;
};

// Writes into a fixed buffer; more than it holds stops the coder, as a result
// that large would be stored instead.
class MemoryOutStream final : public sz::ComObject<sz::ISequentialOutStream>
{
public:
    MemoryOutStream(std::uint8_t *data, std::size_t room) : m_data(data), m_room(room) {}
    sz::HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processed) override
    {
        if (processed)
            *processed = 0;
        if (size > m_room - m_used) {
            m_overflow = true;
            return sz::E_FAIL;
        }
        if (size > 0)
            std::memcpy(m_data + m_used, data, size);
        m_used += size;
        if (processed)
            *processed = size;
        return sz::S_OK;
    }
    std::size_t used() const { return m_used; }
    bool overflowed() const { return m_overflow; }

private:
    std::uint8_t *m_data;
    std::size_t m_room;
    std::size_t m_used = 0;
    bool m_overflow = false;
};

// Each packing thread keeps its coders: setting up the match finder costs
// more than a small block's packing.
struct ThreadCoders
{
    sz::ComPtr<sz::ICompressCoder> lzma2;
    int level = -1;
    std::uint32_t dictionary = 0;
    sz::ComPtr<sz::ICompressFilter> x86;
    std::vector<std::uint8_t> filtered;
};

ThreadCoders &threadCoders()
{
    thread_local ThreadCoders coders;
    return coders;
}

template <typename T> T symbol(void *handle, const char *name)
{
    return reinterpret_cast<T>(::dlsym(handle, name));
}

} // namespace

const SevenZipLzma2 *SevenZipLzma2::instance()
{
    static const std::unique_ptr<SevenZipLzma2> loaded = [] {
        std::unique_ptr<SevenZipLzma2> lib(new SevenZipLzma2);
        const char *choice = std::getenv("ARC_LZMA_ENCODER");
        if ((choice && std::strcmp(choice, "liblzma") == 0) || !lib->load())
            lib.reset();
        return lib;
    }();
    return loaded.get();
}

bool SevenZipLzma2::load()
{
    for (const std::string &path : libraryCandidates()) {
        // Kept loaded for the life of the process, as its coders are.
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        const auto moduleProp = symbol<sz::FnGetModuleProp>(handle, "GetModuleProp");
        const auto methodCount = symbol<sz::FnGetNumberOfMethods>(handle, "GetNumberOfMethods");
        const auto methodProp = symbol<sz::FnGetMethodProperty>(handle, "GetMethodProperty");
        const auto create = symbol<sz::FnCreateEncoder>(handle, "CreateEncoder");
        sz::PROPVARIANT type{}, version{};
        std::uint32_t count = 0;
        if (!moduleProp || !methodCount || !methodProp || !create ||
            moduleProp(sz::kModuleInterfaceType, &type) != sz::S_OK ||
            moduleProp(sz::kModuleVersion, &version) != sz::S_OK ||
            unsignedValue(type) != sz::kInterfaceTypeNoVirtualDestructor ||
            unsignedValue(version).value_or(0) < kMinimumVersion ||
            methodCount(&count) != sz::S_OK) {
            ::dlclose(handle);
            continue;
        }
        bool haveLzma2 = false, haveX86 = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            sz::PROPVARIANT id{};
            if (methodProp(i, sz::kMethodId, &id) != sz::S_OK)
                continue;
            const std::optional<std::uint64_t> value = unsignedValue(id);
            if (value == kLzma2Id)
                m_lzma2Index = i, haveLzma2 = true;
            else if (value == kX86Id)
                m_x86Index = i, haveX86 = true;
        }
        if (!haveLzma2 || !haveX86) {
            ::dlclose(handle);
            continue;
        }
        m_createEncoder = reinterpret_cast<CreateEncoderFn>(create);
        return true;
    }
    return false;
}

bool SevenZipLzma2::encode(int level, std::uint32_t dictionary, bool x86, const std::uint8_t *in,
                           std::size_t n, std::uint8_t *out, std::size_t room,
                           std::size_t &outSize) const
{
    const auto createEncoder = reinterpret_cast<sz::FnCreateEncoder>(m_createEncoder);
    ThreadCoders &coders = threadCoders();
    if (!coders.lzma2 &&
        createEncoder(m_lzma2Index, &sz::ICompressCoder::iid, coders.lzma2.putVoid()) != sz::S_OK)
        return false;
    if (coders.level != level || coders.dictionary != dictionary) {
        const sz::ComPtr<sz::ICompressSetCoderProperties> props =
            coders.lzma2.query<sz::ICompressSetCoderProperties>();
        if (!props)
            return false;
        // Two threads: the match finder runs beside the coder. The output is the
        // same as with one; a block alone in flight packs about a third faster,
        // and blocks packed side by side lose little to the extra thread.
        const sz::PROPID ids[] = {sz::kCoderLevel, sz::kCoderDictionarySize, sz::kCoderNumThreads};
        sz::PROPVARIANT values[3]{};
        const std::uint32_t settings[] = {std::uint32_t(level), dictionary, 2};
        for (int i = 0; i < 3; ++i) {
            values[i].vt = sz::VT_UI4;
            values[i].ulVal = settings[i];
        }
        if (props->SetCoderProperties(ids, values, 3) != sz::S_OK)
            return false;
        coders.level = level;
        coders.dictionary = dictionary;
    }
    if (x86) {
        if (!coders.x86 &&
            createEncoder(m_x86Index, &sz::ICompressFilter::iid, coders.x86.putVoid()) != sz::S_OK)
            return false;
        // The filter works in place; the block's bytes belong to the caller.
        coders.filtered.assign(in, in + n);
        if (coders.x86->Init() != sz::S_OK)
            return false;
        std::size_t done = 0;
        while (done < n) {
            const std::uint32_t step = std::uint32_t(std::min<std::size_t>(n - done, 1u << 30));
            const std::uint32_t converted = coders.x86->Filter(coders.filtered.data() + done, step);
            if (converted == 0)
                break; // the last few bytes stay as they are, as the decoder expects
            done += converted;
        }
        in = coders.filtered.data();
    }
    const sz::ComPtr<MemoryInStream> source = sz::makeCom<MemoryInStream>(in, n);
    const sz::ComPtr<MemoryOutStream> sink = sz::makeCom<MemoryOutStream>(out, room);
    const std::uint64_t inSize = n;
    if (coders.lzma2->Code(source.get(), sink.get(), &inSize, nullptr, nullptr) != sz::S_OK ||
        sink->overflowed())
        return false;
    outSize = sink->used();
    return true;
}

} // namespace arc
