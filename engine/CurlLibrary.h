// libcurl, loaded when the first transfer starts rather than when the program starts: a run that
// never goes online (a headless stop, most tests) does not pay for loading libcurl and the thirty
// libraries it brings (TLS, Kerberos, LDAP ...), which is most of such a program's start-up.
#pragma once

#include <curl/curl.h>

namespace tvo {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    const char* (*multi_strerror)(CURLMcode);

    // The loaded and initialised library, or nullptr (logged once) when it cannot be loaded.
    static const CurlLibrary* get();
};

}  // namespace tvo
