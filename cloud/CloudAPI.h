// The cloud client's shared set-up and request queue. Every service call is signed with the API key
// and secret key given to `initialize` and, once signed in, carries the session token. Requests go out
// one at a time through the engine's HTTP client; completions run on the main thread in the order the
// calls were made. Nothing is retried.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cloud/CloudResponse.h"

namespace tvo {
class Ref;
}

namespace tvo::cloud {

// Runs on the main thread when the call has finished, with the outcome. The target passed with a call
// is retained until its completion has run.
using Completion = std::function<void(const CloudResponse&)>;

class CloudAPI {
public:
    // Keys of the build (64 hexadecimal characters each); callers initialise before each call. A key
    // of another form is not used (the service then answers 401). Before the first call the build's
    // own keys are in force.
    static void initialize(const std::string& apiKey, const std::string& secretKey);
    // The service address; defaults to the build setting, or to the environment variable
    // TORVALO_CLOUD_URL when it is set at start; overridable at run time (tests, a second local
    // service). A trailing "/" is dropped. A release build refuses an http:// address off loopback
    // (BuildSettings::addressAllowed) and keeps the one it had.
    static void setBaseUrl(const std::string& url);
    static const std::string& baseUrl();

    // Calls made whose completion has not run yet.
    static size_t pendingCalls();
    // The URL of a service path ("/v1/...") and the request target that is signed for it (the base
    // address's own path, if any, followed by the service path).
    static std::string urlFor(const std::string& path);
    static std::string requestTarget(const std::string& path);
    // Every header of one signed request: key, time, nonce, signature, the session token when
    // `withToken` and one is stored, and the content type when there is a body. For a device's own
    // connection (push message fetches), which does not go through the queue.
    static std::vector<std::string> signedHeaders(const std::string& method, const std::string& path,
                                                  const std::string& body, bool withToken);

    // What a new start of the game knows: no revisions remembered, the session read again from its
    // file. Calls still waiting are kept (HttpClient::cancelAll drops them).
    static void resetForTesting();
};

}  // namespace tvo::cloud
