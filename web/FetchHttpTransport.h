// The HTTP transport of the browser build: each transfer is one request through emscripten's fetch
// (the browser's XMLHttpRequest underneath). The browser runs it while the page's frame is
// returned; its callbacks only record the answer, and poll() hands the finished ones to the client
// from the frame step, as the libcurl transport does.
//
// The browser follows redirects itself and enforces its own connection rules, so a connect-only
// transfer is a HEAD request to the address's origin: any answer means "reachable".
#pragma once

#include <map>
#include <vector>

#include "engine/HttpTransport.h"

struct emscripten_fetch_t;

namespace tvo::web {

class FetchHttpTransport : public HttpTransport {
public:
    FetchHttpTransport() = default;
    ~FetchHttpTransport() override;
    FetchHttpTransport(const FetchHttpTransport&) = delete;
    FetchHttpTransport& operator=(const FetchHttpTransport&) = delete;

    Id start(HttpTransferOptions options) override;
    void poll(std::vector<Finished>& finished) override;
    void cancel(Id id) override;
    // A page cannot block: answers arrive only after the frame returns to the browser.
    void waitForActivity(int timeoutMs) override {}

    size_t activeCount() const { return m_active.size(); }

    // "scheme://host[:port]/" of an http(s) address; "" when it is not one.
    static std::string originOf(const std::string& url);

private:
    struct Transfer {
        HttpTransferOptions options;
        emscripten_fetch_t* fetch = nullptr;
        std::vector<std::string> headerStrings;  // the name/value strings the fetch points into
        std::vector<const char*> headerPointers;
    };
    static void onSuccess(emscripten_fetch_t* fetch);
    static void onError(emscripten_fetch_t* fetch);
    void complete(Id id, emscripten_fetch_t* fetch, bool answered);

    Id m_nextId = 1;
    std::map<Id, Transfer> m_active;
    std::vector<Finished> m_done;
};

}  // namespace tvo::web
