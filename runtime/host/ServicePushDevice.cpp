#include "runtime/host/ServicePushDevice.h"

#include <algorithm>
#include <cctype>

#include "cloud/CloudAPI.h"
#include "cloud/CloudRequestQueue.h"
#include "cloud/CloudResponseParser.h"
#include "cloud/CloudSession.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "runtime/host/NetworkWait.h"
#include "state/SettingsKeys.h"

namespace tvo::runtime {

namespace {

constexpr size_t kMaxAnswerBytes = 1 << 20;
constexpr long kConnectTimeoutSeconds = 10;
// Beyond the service's own wait: how long an answer may take to arrive.
constexpr long kAnswerMarginSeconds = 15;
// The device type the game registers its devices under.
constexpr const char* kDeviceType = "Android";

bool isDeviceToken(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The player signed in on this device, or "" when nobody is (or the session is gone).
std::string signedInPlayer() {
    const std::string name = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "");
    if (name.empty() || name == SettingsKeys::kUserNameNone || tvo::cloud::CloudSession::token().empty()) return {};
    return name;
}

}  // namespace

ServicePushDevice::ServicePushDevice(std::unique_ptr<HttpTransport> transport) : m_http(std::move(transport)) {
    m_http.setQuiet(true);
}

ServicePushDevice::~ServicePushDevice() { stop(); }

void ServicePushDevice::setWaitSeconds(int seconds) { m_waitSeconds = std::clamp(seconds, 0, 60); }

void ServicePushDevice::start() {
    if (m_phase != Phase::Stopped) return;
    m_token = UserDefault::getInstance()->getStringForKey(kRegIdKey, "");
    if (!m_token.empty() && !isDeviceToken(m_token)) {
        log("PUSH: the stored registration id is not one; asking for a new one");
        m_token.clear();
    }
    // The first request goes out at the first poll.
    m_phase = Phase::Waiting;
    m_retryAt = std::chrono::steady_clock::now();
}

void ServicePushDevice::stop() {
    m_http.cancelAll();
    m_linking = false;
    m_phase = Phase::Stopped;
}

void ServicePushDevice::next() {
    if (m_token.empty()) {
        m_phase = Phase::Registering;
        begin(HttpRequest::Type::POST, "/v1/push/registrations", "", kConnectTimeoutSeconds + kAnswerMarginSeconds);
    } else if (m_linkPending) {
        linkToSignedInPlayer();
    } else if (!m_toAcknowledge.empty()) {
        acknowledge();
    } else {
        fetch();
    }
}

void ServicePushDevice::fetch() {
    m_phase = Phase::Fetching;
    begin(HttpRequest::Type::GET, "/v1/push/devices/" + m_token + "/messages?wait=" + std::to_string(m_waitSeconds), "",
          m_waitSeconds + kAnswerMarginSeconds);
}

void ServicePushDevice::linkToSignedInPlayer() {
    const std::string player = signedInPlayer();
    if (player.empty()) {
        m_linkPending = false;
        return fetch();
    }
    m_phase = Phase::Registering;
    m_linking = true;
    begin(HttpRequest::Type::POST, "/v1/push/devices",
          tvo::cloud::CloudRequestQueue::jsonText({{"token", m_token}, {"user", player}, {"type", kDeviceType}}),
          kConnectTimeoutSeconds + kAnswerMarginSeconds, true);
}

void ServicePushDevice::acknowledge() {
    m_phase = Phase::Acknowledging;
    std::string ids;
    for (const std::string& id : m_toAcknowledge) {
        if (!ids.empty()) ids += ",";
        ids += "\"";
        // Ids come from the service as digits; anything else would not be one of its ids.
        for (char c : id)
            if (std::isdigit(static_cast<unsigned char>(c))) ids += c;
        ids += "\"";
    }
    begin(HttpRequest::Type::POST, "/v1/push/devices/" + m_token + "/ack", "{\"ids\":[" + ids + "]}",
          kConnectTimeoutSeconds + kAnswerMarginSeconds);
}

void ServicePushDevice::begin(HttpRequest::Type method, const std::string& path, const std::string& body,
                              long timeoutSeconds, bool withSession) {
    m_http.cancelAll();
    // Not autoreleased: a check or fetch may run where no frame drains the pool.
    auto* request = new HttpRequest();
    request->setRequestType(method);
    request->setUrl(tvo::cloud::CloudAPI::urlFor(path));
    request->setHeaders(tvo::cloud::CloudAPI::signedHeaders(HttpRequest::typeName(method), path, body, withSession));
    request->setRequestData(body.data(), body.size());
    request->setTimeouts(std::chrono::seconds(kConnectTimeoutSeconds), std::chrono::seconds(timeoutSeconds));
    request->setMaxResponseBytes(kMaxAnswerBytes);
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
        const std::vector<char>& answer = response->responseData();
        finished(response->getResponseCode(), std::string(answer.begin(), answer.end()));
    });
    m_http.send(request);
    request->release();  // the client holds it until its completion has run
}

void ServicePushDevice::poll() {
    if (m_phase == Phase::Stopped) return;
    if (m_phase == Phase::Waiting) {
        if (std::chrono::steady_clock::now() >= m_retryAt) next();
        return;
    }
    m_http.poll();
}

void ServicePushDevice::fail(const char* what, long status) {
    ++m_failures;
    // A service that stays away is asked less and less often (up to once a minute), and logged once.
    if (m_failStreak == 0) log("PUSH: %s (status %ld); trying again later", what, status);
    const auto delay = std::min<std::chrono::milliseconds>(m_retryDelay * (1 << std::min(m_failStreak, 5u)),
                                                           std::chrono::milliseconds(60000));
    ++m_failStreak;
    m_http.cancelAll();
    m_linking = false;
    m_phase = Phase::Waiting;
    m_retryAt = std::chrono::steady_clock::now() + delay;
}

void ServicePushDevice::finished(long status, const std::string& body) {
    tvo::cloud::CloudResponse response;
    tvo::cloud::CloudAnswerExtras extras;
    if (status == 200) tvo::cloud::CloudResponseParser::parse(body, response, extras);
    switch (m_phase) {
        case Phase::Registering:
            if (m_linking) {
                m_linking = false;
                // Refused for good (signed out meanwhile, another account's device): fetch anyway.
                if (status == 200 || status == 401 || status == 403 || status == 404) {
                    m_linkPending = false;
                    log("PUSH: the new registration id registered for the signed-in player (%ld)", status);
                    return fetch();
                }
                return fail("registering the new id for the signed-in player failed", status);
            }
            if (status != 200 || !isDeviceToken(extras.token))
                return fail("no registration id from the service", status);
            m_token = extras.token;
            UserDefault::getInstance()->setStringForKey(kRegIdKey, m_token);
            log("PUSH: registration id stored");
            m_linkPending = !signedInPlayer().empty();
            return next();
        case Phase::Fetching:
            if (status == 404) {
                // The service no longer knows this device: a new id, which the next sign-in registers.
                m_token.clear();
                m_toAcknowledge.clear();
                return fail("the service does not know this device", status);
            }
            if (status != 200) return fail("fetching messages failed", status);
            for (tvo::cloud::PushMessage& m : response.messages) {
                if (m.id.empty()) continue;
                m_toAcknowledge.push_back(m.id);
                if (!m_seen.insert(m.id).second) continue;  // shown already; its acknowledgement was lost
                m_arrived.push_back(Message{m.id, std::move(m.payload)});
            }
            if (m_toAcknowledge.empty()) return fetchDone();
            return acknowledge();
        case Phase::Acknowledging:
            if (status != 200) return fail("acknowledging messages failed", status);
            m_toAcknowledge.clear();
            return fetchDone();
        default: return;
    }
}

void ServicePushDevice::fetchDone() {
    // The next fetch goes out at the next poll, not now: an answer must never be older than the
    // poll that takes it.
    ++m_fetches;
    m_failStreak = 0;
    m_phase = Phase::Waiting;
    m_retryAt = std::chrono::steady_clock::now();
}

bool ServicePushDevice::completeOneFetch(double seconds) {
    const unsigned fetches = m_fetches, failures = m_failures;
    if (m_phase == Phase::Stopped) start();
    if (m_phase == Phase::Waiting) m_retryAt = std::chrono::steady_clock::now();  // the caller asks now
    if (!kCanBlockForNetwork) {
        // A page gets its answers between frames: one poll now, the fetch goes on asynchronously.
        poll();
        return m_fetches != fetches;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_fetches == fetches && m_failures == failures && std::chrono::steady_clock::now() < deadline) {
        poll();
        if (m_http.pendingCount() > 0)
            m_http.waitForActivity(20);
        else
            pauseForNetwork(std::chrono::milliseconds(1));
    }
    return m_fetches != fetches;
}

std::vector<platform::PushDevice::Message> ServicePushDevice::takeArrived() {
    std::vector<Message> out;
    out.swap(m_arrived);
    return out;
}

}  // namespace tvo::runtime
