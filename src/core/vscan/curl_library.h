#pragma once

#include <curl/curl.h>

namespace bc::vscan {

// libcurl, loaded at the first request. Linked, it and the two dozen libraries it
// needs (TLS, Kerberos, LDAP, SSH, ...) would be loaded at every start of the program,
// about 7 MiB and their start-up work, for a service used now and then.
struct CurlLibrary
{
    // The loaded library, set up once (curl_global_init); nullptr when libcurl.so.4
    // cannot be loaded or lacks a function.
    static const CurlLibrary *get();

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

} // namespace bc::vscan
