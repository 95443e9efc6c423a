/*
 * Sends cloud calls strictly one after another. A submitted call waits until the wire is free, is
 * then signed and handed to the HTTP client, and its answer goes through finish, which parses it,
 * classifies refusals, runs the callbacks and starts the next call. If the client discards the
 * request instead, the Flight held by its callback reports that, so the queue does not stay
 * blocked. Two flags remember across calls what the player has already been told, until the queue
 * runs empty.
 */
#include "cloud/CloudRequestQueue.h"

#include <cJSON.h>

#include <cctype>
#include <cstdlib>

#include "cloud/CloudRefusalNotice.h"
#include "cloud/CloudSession.h"
#include "engine/HttpClient.h"
#include "engine/HttpResponse.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace tvo::cloud {

namespace {

// Only the line is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& line, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= line.size() || std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

// The whole seconds of a "Retry-After: N" line (the date form is not used by the service); 0 when none.
long retryAfterSeconds(const std::string& headers) {
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find('\n', start);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        if (startsWithNoCase(line, "retry-after:")) {
            // 12 is the length of "retry-after:". strtol skips the blank and stops at the carriage
            // return, so "Retry-After: 30" gives 30 and a date gives 0.
            const long seconds = std::strtol(line.c_str() + 12, nullptr, 10);
            // Zero, negative values and anything from a week (604800) upwards count as no hint.
            return seconds > 0 && seconds < 86400 * 7 ? seconds : 0;
        }
        start = end + 1;
    }
    return 0;
}

// Reads back the time that signedHeaders wrote, so that a clock offset is measured from the very
// value the service was sent. An unsigned request has no such line and gives 0.
long long signedTime(const std::vector<std::string>& headers) {
    for (const std::string& line : headers)
        if (startsWithNoCase(line, "x-torvalo-time:")) return std::strtoll(line.c_str() + 15, nullptr, 10);
    return 0;
}

bool saysTimedOut(const std::string& error) {
    std::string lower;
    for (char c : error) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("timed out") != std::string::npos || lower.find("timeout") != std::string::npos;
}

// What the body's "error" and "server_time" members say.
void readRefusal(const std::string& body, std::string& error, long long& serverTime) {
    // A body that is not JSON gives a null root. The cJSON type checks and cJSON_Delete accept
    // null, so both outputs then keep the values they came with.
    cJSON* root = cJSON_ParseWithLength(body.data(), body.size());
    const cJSON* e = cJSON_IsObject(root) ? cJSON_GetObjectItemCaseSensitive(root, "error") : nullptr;
    if (cJSON_IsString(e) && e->valuestring) error = e->valuestring;
    const cJSON* t = cJSON_IsObject(root) ? cJSON_GetObjectItemCaseSensitive(root, "server_time") : nullptr;
    if (cJSON_IsNumber(t) && t->valuedouble > 0 && t->valuedouble < 1.0e12) serverTime = (long long)t->valuedouble;
    cJSON_Delete(root);
}

}  // namespace

CloudCall::~CloudCall() { releaseTarget(); }

void CloudCall::setTarget(tvo::Ref* ref) {
    // The new target is retained before the old one is released; setting the same object again
    // could otherwise destroy it in between.
    if (ref) ref->retain();
    releaseTarget();
    target = ref;
}

void CloudCall::releaseTarget() {
    tvo::Ref* ref = target;
    // Cleared before the release, which may run a destructor. It also makes a second call
    // harmless: finish releases the target and the destructor of the call does so again.
    target = nullptr;
    if (ref) ref->release();
}

// Lives inside the HTTP request's completion; when the request goes away without the completion
// having run, the HTTP client dropped it.
struct CloudRequestQueue::Flight {
    bool completed = false;
    ~Flight() {
        if (!completed) CloudRequestQueue::getInstance()->dropped();
    }
};

CloudRequestQueue* CloudRequestQueue::getInstance() {
    // Never destroyed: the HTTP client may drop a request while the process exits.
    static CloudRequestQueue* instance = new CloudRequestQueue();
    return instance;
}

std::shared_ptr<CloudCall> CloudRequestQueue::makeCall(tvo::HttpRequest::Type method, std::string path,
                                                       std::string body, bool withToken, tvo::Ref* target,
                                                       Completion done) {
    auto call = std::make_shared<CloudCall>();
    call->method = method;
    call->path = std::move(path);
    call->body = std::move(body);
    call->withToken = withToken;
    call->setTarget(target);
    call->done = std::move(done);
    return call;
}

void CloudRequestQueue::submit(std::shared_ptr<CloudCall> call) {
    m_waiting.push_back(std::move(call));
    sendNext();
}

void CloudRequestQueue::sendNext() {
    // The single gate for sending; both submit and finish come through here.
    if (m_onWire || m_waiting.empty()) return;
    std::shared_ptr<CloudCall> call = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_onWire = true;

    // Not autoreleased: the HTTP client holds the only reference, so a request it drops is gone at once.
    auto* request = new tvo::HttpRequest();
    request->setRequestType(call->method);
    request->setUrl(CloudAPI::urlFor(call->path));
    // Headers are made when the call is sent, not when it is queued, so the time is fresh after a
    // long wait and the token is the one stored now.
    std::vector<std::string> headers = CloudAPI::signedHeaders(tvo::HttpRequest::typeName(call->method), call->path,
                                                               call->body, call->withToken);
    if (call->headers)
        for (std::string& line : call->headers()) headers.push_back(std::move(line));
    const long long signedAt = signedTime(headers);
    // Noted at sending time, because the stored session may have changed by the time the answer is
    // in. A call that carries a session also makes a later loss of that session news again.
    const bool carriedSession = call->withToken && !CloudSession::token().empty();
    if (carriedSession) m_sessionEnded = false;
    request->setHeaders(std::move(headers));
    request->setRequestData(call->body.data(), call->body.size());
    if (call->totalTimeout.count() > 0) request->setTimeouts(call->connectTimeout, call->totalTimeout);
    request->setTag("cloud");
    // Shared, because a std::function may be copied: the destructor must run once, when the last
    // copy of the callback goes.
    auto flight = std::make_shared<Flight>();
    request->setResponseCallback(
        [this, call, flight, signedAt, carriedSession](tvo::HttpClient*, tvo::HttpResponse* response) {
            // Set first, so that the end of this callback is not taken for a dropped request.
            flight->completed = true;
            Answer answer;
            answer.status = response->getResponseCode();
            const auto& data = response->responseData();
            answer.body.assign(data.begin(), data.end());
            const std::vector<char>* headerBytes = response->getResponseHeaders();
            answer.headers.assign(headerBytes->begin(), headerBytes->end());
            answer.transportError = response->getErrorBuffer();
            answer.signedAt = signedAt;
            answer.carriedSession = carriedSession;
            finish(call, std::move(answer));
        });
    tvo::HttpClient::getInstance()->send(request);
    // Gives up the reference from new, leaving the request to the HTTP client.
    request->release();
}

// Order matters: the refusal is classified before done runs, and the next call is sent last. Take
// three queued calls with an expired session. The first is refused, clears the session and
// notifies the handler. The other two go out without a token, are refused too and run muted, since
// m_sessionEnded is still set. The flag falls when the third leaves the queue empty.
void CloudRequestQueue::finish(const std::shared_ptr<CloudCall>& call, Answer answer) {
    CloudResponse response;
    response.statusCode = answer.status;
    CloudAnswerExtras extras;
    CloudResponseParser::parse(answer.body, response, extras);
    long long serverTime = 0;
    if (answer.status >= 400) readRefusal(answer.body, response.error, serverTime);
    response.retryAfterSeconds = retryAfterSeconds(answer.headers);
    response.timedOut = answer.status == 0 && saysTimedOut(answer.transportError);
    if (answer.status == 401 && response.error == "clock skew") {
        response.clockSkew = true;
        // Positive when the device is behind: a service time of 1000 against a signed time of 700
        // gives 300.
        if (serverTime > 0 && answer.signedAt > 0) response.clockOffsetSeconds = serverTime - answer.signedAt;
    }
    response.body = std::move(answer.body);
    // Runs before sessionEnded is set and outside any muting, so it must not rely on either.
    if (call->before) call->before(response, extras);
    bool muted = false;
    if (answer.status == 401 && response.error == "not signed in" && call->withToken) {
        // A call that carried the session was refused for it: the sign-in has ended. The calls queued
        // behind it go out without a session and are refused the same way: the player is told already.
        response.sessionEnded = true;
        if (answer.carriedSession) {
            tvo::log("CLOUD: the service no longer knows the session; signed out");
            CloudSession::clear();
            m_sessionEnded = true;
            muted = CloudRefusalNotice::notify(CloudRefusalNotice::Kind::SessionEnded, response);
        } else {
            // Without a handler nobody has told the player, so the completion keeps its own
            // messages.
            muted = m_sessionEnded && CloudRefusalNotice::hasHandler();
        }
    } else if (response.clockSkew) {
        if (!m_clockSkewTold) {
            tvo::log("CLOUD: the service refuses the device's clock (%lld s off)", response.clockOffsetSeconds);
            // Stays false when there is no handler, so the next skewed answer tries again.
            m_clockSkewTold = CloudRefusalNotice::notify(CloudRefusalNotice::Kind::ClockSkew, response);
        }
        muted = m_clockSkewTold;
    }
    if (call->done) {
        if (muted)
            CloudRefusalNotice::runMuted([&] { call->done(response); });
        else
            call->done(response);
    }
    call->releaseTarget();
    // Freed only after done has run: a call submitted from inside done just joins the queue and is
    // sent by sendNext below. It also keeps the queue from being empty, so it belongs to the same
    // run of refusals.
    m_onWire = false;
    if (m_waiting.empty()) {
        // The run of refusals is over: a later one is news again.
        m_sessionEnded = false;
        m_clockSkewTold = false;
    }
    sendNext();
}

// The waiting calls are discarded without running their completions; their targets are released
// when the local queue goes out of scope. By then the wire is free and m_waiting is empty, so a
// call made during that release can be sent at once.
void CloudRequestQueue::dropped() {
    m_onWire = false;
    if (!m_waiting.empty()) tvo::log("CLOUD: %zu waiting calls dropped with the HTTP queue", m_waiting.size());
    // Moved out first: releasing a target may run code that makes a new call.
    std::deque<std::shared_ptr<CloudCall>> waiting;
    waiting.swap(m_waiting);
}

std::string CloudRequestQueue::encode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Works on bytes, so a UTF-8 character becomes several escapes: "é" gives "%C3%A9". The
    // unsigned type keeps the shift below within the 16 digits.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string CloudRequestQueue::jsonText(const std::vector<std::pair<std::string, std::string>>& members) {
    cJSON* object = cJSON_CreateObject();
    for (const auto& [key, value] : members) cJSON_AddStringToObject(object, key.c_str(), value.c_str());
    char* printed = cJSON_PrintUnformatted(object);
    // Printing returns null on failure, and the text is then an empty object. The printed buffer
    // is separate from the tree, so both are freed.
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(object);
    return text;
}

}  // namespace tvo::cloud
