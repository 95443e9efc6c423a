#include "cloud/CloudRequestQueue.h"

#include <cJSON.h>

#include "engine/HttpClient.h"
#include "engine/HttpResponse.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace tvo::cloud {

CloudCall::~CloudCall() { releaseTarget(); }

void CloudCall::setTarget(tvo::Ref* ref) {
    if (ref) ref->retain();
    releaseTarget();
    target = ref;
}

void CloudCall::releaseTarget() {
    tvo::Ref* ref = target;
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
    if (m_onWire || m_waiting.empty()) return;
    std::shared_ptr<CloudCall> call = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_onWire = true;

    // Not autoreleased: the HTTP client holds the only reference, so a request it drops is gone at once.
    auto* request = new tvo::HttpRequest();
    request->setRequestType(call->method);
    request->setUrl(CloudAPI::urlFor(call->path));
    std::vector<std::string> headers = CloudAPI::signedHeaders(tvo::HttpRequest::typeName(call->method), call->path,
                                                               call->body, call->withToken);
    if (call->headers)
        for (std::string& line : call->headers()) headers.push_back(std::move(line));
    request->setHeaders(std::move(headers));
    request->setRequestData(call->body.data(), call->body.size());
    request->setTag("cloud");
    auto flight = std::make_shared<Flight>();
    request->setResponseCallback([this, call, flight](tvo::HttpClient*, tvo::HttpResponse* response) {
        flight->completed = true;
        const auto& data = response->responseData();
        finish(call, response->getResponseCode(), std::string(data.begin(), data.end()));
    });
    tvo::HttpClient::getInstance()->send(request);
    request->release();
}

void CloudRequestQueue::finish(const std::shared_ptr<CloudCall>& call, long status, std::string body) {
    CloudResponse response;
    response.statusCode = status;
    CloudAnswerExtras extras;
    CloudResponseParser::parse(body, response, extras);
    response.body = std::move(body);
    if (call->before) call->before(response, extras);
    if (call->done) call->done(response);
    call->releaseTarget();
    m_onWire = false;
    sendNext();
}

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
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(object);
    return text;
}

}  // namespace tvo::cloud
