// The cloud client's shared set-up and request queue. Every service call is signed with the API key
// and secret key given to `initialize` and, once signed in, carries the session token. Requests go out
// one at a time through the engine's HTTP client; completions run on the main thread in the order the
// calls were made. Nothing is retried.
#pragma once

#include <functional>
#include <string>

#include "cloud/CloudResponse.h"

namespace tvo {
class Ref;
}

namespace cloud {

// Runs on the main thread when the call has finished, with the outcome. The target passed with a call
// is retained until its completion has run.
using Completion = std::function<void(const CloudResponse&)>;

class CloudAPI {
public:
    // Keys of the build (64 hexadecimal characters each); callers initialise before each call.
    static void initialize(const std::string& apiKey, const std::string& secretKey);
    // The service address; defaults to the build setting, overridable at run time (tests, a second
    // local service).
    static void setBaseUrl(const std::string& url);
    static const std::string& baseUrl();
};

}  // namespace cloud
