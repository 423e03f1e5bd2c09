/*
 * Loads libcurl at run time with dlopen and fills a CurlLibrary table of function pointers from
 * it. The load is tried once per process, on the first call to get. It succeeds only when every
 * listed function resolves and curl_global_init returns CURLE_OK; otherwise get keeps returning
 * nullptr.
 */
#include "core/vscan/curl_library.h"

#include <dlfcn.h>
#include <memory>

namespace bc::vscan {

namespace {

template <typename F> bool resolve(void *handle, const char *name, F &function)
{
    // dlsym yields a data pointer, which is cast to the function type of the member it fills.
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function != nullptr;
}

std::unique_ptr<CurlLibrary> load()
{
    // The soname of libcurl 7.16 and later, whose interface is used here.
    void *handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto lib = std::make_unique<CurlLibrary>();
    // The chain of && stops at the first missing function and leaves the later members null.
    const bool complete = resolve(handle, "curl_global_init", lib->globalInit) &&
                          resolve(handle, "curl_easy_init", lib->easyInit) &&
                          resolve(handle, "curl_easy_cleanup", lib->easyCleanup) &&
                          resolve(handle, "curl_easy_setopt", lib->easySetopt) &&
                          resolve(handle, "curl_easy_getinfo", lib->easyGetinfo) &&
                          resolve(handle, "curl_easy_strerror", lib->easyStrerror) &&
                          resolve(handle, "curl_multi_init", lib->multiInit) &&
                          resolve(handle, "curl_multi_cleanup", lib->multiCleanup) &&
                          resolve(handle, "curl_multi_add_handle", lib->multiAddHandle) &&
                          resolve(handle, "curl_multi_remove_handle", lib->multiRemoveHandle) &&
                          resolve(handle, "curl_multi_perform", lib->multiPerform) &&
                          resolve(handle, "curl_multi_info_read", lib->multiInfoRead) &&
                          resolve(handle, "curl_multi_poll", lib->multiPoll) &&
                          resolve(handle, "curl_multi_wakeup", lib->multiWakeup) &&
                          resolve(handle, "curl_slist_append", lib->slistAppend) &&
                          resolve(handle, "curl_slist_free_all", lib->slistFreeAll);
    // Kept loaded for the life of the process once complete, as its handles may be.
    if (!complete || lib->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ::dlclose(handle);
        return nullptr;
    }
    return lib;
}

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    // A function-local static: load runs once even when several threads call get at the same time,
    // and its result, nullptr included, is returned to every later call.
    static const std::unique_ptr<CurlLibrary> library = load();
    return library.get();
}

} // namespace bc::vscan
