/*
 * Opens a libcurl shared object with dlopen, fills a table of function pointers from it with dlsym
 * and runs the library's global initialisation. The first get() does all this through load();
 * later calls return the stored result, a failure included, so nothing is tried twice. Callers
 * receive the table only when each symbol was found and initialisation succeeded.
 */
#include "engine/CurlLibrary.h"

#include <dlfcn.h>

#include "engine/Log.h"

namespace tvo {

namespace {

// The names the build links against first; the soname of the other TLS flavour after it.
constexpr const char* kLibraryNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};

template <class F>
bool bind(void* handle, const char* name, F& out) {
    // The signature comes from the field passed as out, so the compiler cannot check that name and
    // field belong together.
    out = reinterpret_cast<F>(::dlsym(handle, name));
    if (!out) log("HTTP: libcurl lacks %s", name);
    return out != nullptr;
}

const CurlLibrary* load() {
    void* handle = nullptr;
    // The first name that opens wins. RTLD_NOW makes unresolved symbols fail here instead of in a
    // later call.
    for (const char* name : kLibraryNames)
        if ((handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) {
        // dlerror() describes the latest failure, so the log speaks of the last name tried.
        const char* why = ::dlerror();
        log("HTTP: cannot load libcurl: %s", why ? why : "not found");
        return nullptr;
    }
    static CurlLibrary lib;
    // The chain stops at the first missing symbol: only that one is logged, and the pointers after
    // it stay null.
    bool ok = bind(handle, "curl_global_init", lib.global_init) && bind(handle, "curl_easy_init", lib.easy_init) &&
              bind(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
              bind(handle, "curl_easy_setopt", lib.easy_setopt) &&
              bind(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
              bind(handle, "curl_easy_strerror", lib.easy_strerror) &&
              bind(handle, "curl_slist_append", lib.slist_append) &&
              bind(handle, "curl_slist_free_all", lib.slist_free_all) &&
              bind(handle, "curl_multi_init", lib.multi_init) &&
              bind(handle, "curl_multi_cleanup", lib.multi_cleanup) &&
              bind(handle, "curl_multi_add_handle", lib.multi_add_handle) &&
              bind(handle, "curl_multi_remove_handle", lib.multi_remove_handle) &&
              bind(handle, "curl_multi_perform", lib.multi_perform) &&
              bind(handle, "curl_multi_info_read", lib.multi_info_read) &&
              bind(handle, "curl_multi_poll", lib.multi_poll) &&
              bind(handle, "curl_multi_strerror", lib.multi_strerror);
    // The library stays loaded for the rest of the process: handles made from it live that long.
    if (!ok || lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        log("HTTP: libcurl could not be set up");
        return nullptr;
    }
    return &lib;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const CurlLibrary* lib = load();
    return lib;
}

}  // namespace tvo
