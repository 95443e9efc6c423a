// The one queue every cloud call goes through. A call waits here until the call before it has
// completed; only then is it signed (fresh time stamp and nonce), given the session token and the
// revision it should carry as they are at that moment, and handed to the engine's HTTP client. So
// completions run in the order the calls were made, a call made right after a sign-in carries the
// new token, and the second of two updates of one match carries the revision the first one answered.
//
// When the HTTP client drops the call on the wire (HttpClient::cancelAll, used when the game is torn
// down), the calls waiting here are dropped as well, without completions, and their targets released.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponseParser.h"
#include "engine/HttpRequest.h"

namespace tvo::cloud {

struct CloudCall {
    tvo::HttpRequest::Type method = tvo::HttpRequest::Type::GET;
    std::string path;  // path and query from "/v1/", already percent-encoded
    std::string body;
    bool withToken = true;
    // Extra header lines, computed when the call is sent.
    std::function<std::vector<std::string>()> headers;
    // Bookkeeping of the service before the completion runs (session, revisions, list names).
    std::function<void(CloudResponse&, const CloudAnswerExtras&)> before;
    tvo::Ref* target = nullptr;  // retained while the call lives
    Completion done;
    // How long the call may take (0: the HTTP client's defaults). Account calls give up in seconds.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds totalTimeout{0};

    CloudCall() = default;
    CloudCall(const CloudCall&) = delete;
    CloudCall& operator=(const CloudCall&) = delete;
    ~CloudCall();
    void setTarget(tvo::Ref* target);
    void releaseTarget();
};

class CloudRequestQueue {
public:
    static CloudRequestQueue* getInstance();
    static std::shared_ptr<CloudCall> makeCall(tvo::HttpRequest::Type method, std::string path, std::string body,
                                               bool withToken, tvo::Ref* target, Completion done);
    void submit(std::shared_ptr<CloudCall> call);
    // Calls made whose completion has not run (waiting plus the one on the wire).
    size_t pendingCount() const { return m_waiting.size() + (m_onWire ? 1 : 0); }

    // Percent-encodes everything but unreserved characters, for a path segment or a query value.
    static std::string encode(const std::string& text);
    // The unformatted JSON text of an object of string members, in the order given.
    static std::string jsonText(const std::vector<std::pair<std::string, std::string>>& members);

private:
    struct Flight;
    CloudRequestQueue() = default;
    void sendNext();
    struct Answer {
        long status = 0;
        std::string body;
        std::string headers;          // the raw header lines
        std::string transportError;   // why no answer came
        long long signedAt = 0;       // the request's time stamp
        bool carriedSession = false;  // the request carried the session token
    };
    void finish(const std::shared_ptr<CloudCall>& call, Answer answer);
    void dropped();

    std::deque<std::shared_ptr<CloudCall>> m_waiting;
    bool m_onWire = false;
    // Within one run of calls (until the queue is empty): a session was refused, so the calls queued
    // behind it go out without one and are refused the same way, quietly; the player was told of a
    // clock skew, so the next refusals of the clock are quiet.
    bool m_sessionEnded = false;
    bool m_clockSkewTold = false;
};

}  // namespace tvo::cloud
