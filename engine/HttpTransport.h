// What moves HTTP transfers over the wire for an HttpClient: libcurl on the desktop and in the
// headless runtime (CurlHttpTransport), the browser's fetch on the web, a scripted one in tests.
//
// Nothing here waits: start() hands a transfer over, poll() moves every transfer forward with the
// work that is ready now and reports the ones that finished. The client decides the order its
// completions run in; a transport may finish transfers in any order.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvo {

struct HttpTransferOptions {
    std::string method = "GET";                       // GET, POST, PUT, DELETE
    std::string url;                                  // only http and https are fetched; redirects are not followed
    std::vector<std::string> headers;                 // "Name: value" lines
    std::vector<char> body;                           // sent for POST and PUT, and for DELETE when not empty
    std::chrono::milliseconds connectTimeout{30000};  // to look the host up and connect
    std::chrono::milliseconds totalTimeout{60000};    // for the whole transfer
    // Only look the host up and connect, then finish (no request is sent): is it reachable?
    bool connectOnly = false;
    size_t maxResponseBytes = 8u << 20;  // a larger body ends the transfer as TooLarge
};

struct HttpTransferResult {
    enum class Outcome {
        Answered,  // an answer arrived (any status), or the connection was made for connect-only
        TooLarge,  // the body or the headers went past the cap
        Failed,    // no answer: refused, timed out, a bad address, ...
    };
    Outcome outcome = Outcome::Failed;
    long status = 0;  // the HTTP status of an answer (0 for connect-only and failures)
    std::vector<char> body;
    std::vector<char> headers;  // the raw header lines as received
    std::string error;          // why it failed, for people
};

class HttpTransport {
public:
    using Id = uint64_t;
    struct Finished {
        Id id;
        HttpTransferResult result;
    };

    virtual ~HttpTransport() = default;

    // Begins a transfer; its id is reported by poll() when it finishes (also when it could not
    // even start). Ids are never 0.
    virtual Id start(HttpTransferOptions options) = 0;
    // Moves every transfer forward without waiting; appends the finished ones to `finished`.
    virtual void poll(std::vector<Finished>& finished) = 0;
    // Ends a transfer; it is never reported.
    virtual void cancel(Id id) = 0;
    // Waits up to timeoutMs for a transfer to have work (an answer arriving); returns at once when
    // there is none. For a host that waits for an answer between frames.
    virtual void waitForActivity(int timeoutMs) = 0;
};

// The transport of this build (libcurl here; a browser build links its own).
std::unique_ptr<HttpTransport> makeDefaultHttpTransport();

}  // namespace tvo
