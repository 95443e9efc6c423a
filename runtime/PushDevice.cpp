/*
 * Runs a state machine over one libcurl transfer at a time: poll() either starts the next request
 * or moves the running one forward, and a completed answer goes to finished(), which picks the
 * next step by the phase. A round goes from waiting to fetching, through acknowledging when there
 * are ids to confirm, and back to waiting; without a token it begins with registering. Failed
 * steps go through fail(), which drops the transfer and sets a later retry time. The token is kept
 * in the user defaults, while seen ids and pending acknowledgements live only in memory.
 */
#include "runtime/PushDevice.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponseParser.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace tvo::runtime {

namespace {

constexpr size_t kMaxAnswerBytes = 1 << 20;
constexpr long kConnectTimeoutSeconds = 10;
// Beyond the service's own wait: how long an answer may take to arrive.
constexpr long kAnswerMarginSeconds = 15;

// Tokens from the settings and from the service both pass this check before they become part of a
// request path, so no slash or query character can get into it.
bool isDeviceToken(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    // Checked before the append, so the stored answer stays within 1 MiB. A short count makes
    // libcurl end the transfer with an error, which poll() reports as status 0.
    if (out->size() + n > kMaxAnswerBytes) return 0;  // ends the transfer: not an answer we take
    out->append(data, n);
    return n;
}

}  // namespace

struct PushDevice::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string answer;

    // The easy handle leaves the multi handle before either is cleaned up, and the header list
    // goes last because the easy handle refers to it. The null checks cover a transfer that
    // begin() gave up before both handles existed.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

std::string PushDevice::Message::value(const std::string& key) const {
    for (const auto& [k, v] : payload)
        if (k == key) return v;
    return "";
}

PushDevice::PushDevice() = default;

PushDevice::~PushDevice() { stop(); }

// Applies from the next fetch; a request under way keeps the wait already written in its URL.
void PushDevice::setWaitSeconds(int seconds) { m_waitSeconds = std::clamp(seconds, 0, 60); }

void PushDevice::start() {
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

// Token, seen ids and pending acknowledgements are kept. After a restart the token is read again
// from the settings, and next() sends the pending acknowledgements before it fetches.
void PushDevice::stop() {
    delete m_transfer;
    m_transfer = nullptr;
    m_phase = Phase::Stopped;
}

// The order matters: without a token no device path can be built, and ids left over from a failed
// acknowledgement are confirmed before new messages are asked for.
void PushDevice::next() {
    if (m_token.empty()) {
        m_phase = Phase::Registering;
        begin("POST", "/v1/push/registrations", "", kConnectTimeoutSeconds + kAnswerMarginSeconds);
    } else if (!m_toAcknowledge.empty()) {
        acknowledge();
    } else {
        fetch();
    }
}

void PushDevice::fetch() {
    m_phase = Phase::Fetching;
    // The timeout must outlast the wait the service was asked for, or a long poll on an empty
    // queue would end as a failure. With the default wait of 25 s it is 40 s.
    begin("GET", "/v1/push/devices/" + m_token + "/messages?wait=" + std::to_string(m_waitSeconds), "",
          m_waitSeconds + kAnswerMarginSeconds);
}

void PushDevice::acknowledge() {
    m_phase = Phase::Acknowledging;
    // Builds the JSON list by hand: ids 12 and 34 give "12","34". As only digits are copied,
    // nothing in an id needs escaping.
    std::string ids;
    for (const std::string& id : m_toAcknowledge) {
        if (!ids.empty()) ids += ",";
        ids += "\"";
        // Ids come from the service as digits; anything else would not be one of its ids.
        for (char c : id)
            if (std::isdigit(static_cast<unsigned char>(c))) ids += c;
        ids += "\"";
    }
    begin("POST", "/v1/push/devices/" + m_token + "/ack", "{\"ids\":[" + ids + "]}", kConnectTimeoutSeconds + kAnswerMarginSeconds);
}

void PushDevice::begin(const std::string& method, const std::string& path, const std::string& body,
                       long timeoutSeconds) {
    // Dropping the previous transfer here keeps to one connection at a time; deleting null does
    // nothing.
    delete m_transfer;
    auto* t = new Transfer();
    m_transfer = t;
    t->body = body;
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy) return fail("cannot start a connection", 0);
    for (const std::string& h : cloud::CloudAPI::signedHeaders(method, path, body, false))
        t->headers = curl_slist_append(t->headers, h.c_str());
    const std::string url = cloud::CloudAPI::urlFor(path);
    curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, since the headers were signed for this path. Its 3xx status
    // reaches finished() and counts as a failure.
    curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, &t->answer);
    if (method == "POST") {
        curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
        // libcurl keeps this pointer without copying the data, so it must point into the Transfer,
        // which lives as long as the request. The local url may go out of scope, because libcurl
        // copies that string.
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->body.c_str());
    } else {
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    }
    curl_multi_add_handle(t->multi, t->easy);
}

void PushDevice::poll() {
    if (m_phase == Phase::Stopped) return;
    if (m_phase == Phase::Waiting) {
        // Only starts the request; the transfer itself first moves at the following poll.
        if (std::chrono::steady_clock::now() >= m_retryAt) next();
        return;
    }
    if (!m_transfer || !m_transfer->multi) return;
    int running = 0;
    curl_multi_perform(m_transfer->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_transfer->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Stays 0 when the transfer broke off or timed out, so finished() takes the same failure
        // path as for a bad HTTP status.
        long status = 0;
        if (msg->data.result == CURLE_OK) curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        // The answer is moved out before the transfer is deleted, because finished() may begin a
        // new one. The delete also ends the life of msg and the multi handle, so the loop must be
        // left right after.
        std::string answer = std::move(m_transfer->answer);
        delete m_transfer;
        m_transfer = nullptr;
        finished(status, answer);
        return;
    }
}

void PushDevice::fail(const char* what, long status) {
    ++m_failures;
    // A service that stays away is asked less and less often (up to once a minute), and logged once.
    if (m_failStreak == 0) log("PUSH: %s (status %ld); trying again later", what, status);
    // With the default 3 s the pauses are 3, 6, 12, 24 and 48 s, then 60 s, as 96 s is cut.
    // Capping the shift at 5 keeps the factor at 32 or less however long the streak grows.
    const auto delay = std::min<std::chrono::milliseconds>(m_retryDelay * (1 << std::min(m_failStreak, 5u)),
                                                            std::chrono::milliseconds(60000));
    ++m_failStreak;
    delete m_transfer;
    m_transfer = nullptr;
    m_phase = Phase::Waiting;
    m_retryAt = std::chrono::steady_clock::now() + delay;
}

void PushDevice::finished(long status, const std::string& body) {
    cloud::CloudResponse response;
    cloud::CloudAnswerExtras extras;
    // An answer with another status is not parsed, so the cases below see empty results for it.
    if (status == 200) cloud::CloudResponseParser::parse(body, response, extras);
    switch (m_phase) {
        case Phase::Registering:
            if (status != 200 || !isDeviceToken(extras.token)) return fail("no registration id from the service", status);
            m_token = extras.token;
            UserDefault::getInstance()->setStringForKey(kRegIdKey, m_token);
            log("PUSH: registration id stored");
            return fetch();
        case Phase::Fetching:
            if (status == 404) {
                // The service no longer knows this device: a new id, which the next sign-in registers.
                m_token.clear();
                // These ids belong to the queue of the old registration. After the retry pause
                // next() finds no token and registers, and the new id then overwrites the stored
                // one.
                m_toAcknowledge.clear();
                return fail("the service does not know this device", status);
            }
            if (status != 200) return fail("fetching messages failed", status);
            for (cloud::PushMessage& m : response.messages) {
                if (m.id.empty()) continue;
                // Queued before the duplicate check, so a message sent twice is acknowledged twice
                // but handed out once.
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
        default:
            return;
    }
}

void PushDevice::fetchDone() {
    // The next fetch goes out at the next poll, not now: an answer must never be older than the
    // poll that takes it.
    ++m_fetches;
    m_failStreak = 0;
    m_phase = Phase::Waiting;
    m_retryAt = std::chrono::steady_clock::now();
}

bool PushDevice::completeOneFetch(double seconds) {
    // Compared for change, not size, so a registration on the way does not end the loop, while the
    // first failure does, with false as the result.
    const unsigned fetches = m_fetches, failures = m_failures;
    if (m_phase == Phase::Stopped) start();
    if (m_phase == Phase::Waiting) m_retryAt = std::chrono::steady_clock::now();  // the caller asks now
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_fetches == fetches && m_failures == failures && std::chrono::steady_clock::now() < deadline) {
        poll();
        // Sleeps until the connection has something to do, at most 20 ms, so the loop neither
        // spins nor overruns the deadline by much. Between requests there is no connection to wait
        // on, hence the short sleep.
        if (m_transfer && m_transfer->multi)
            curl_multi_poll(m_transfer->multi, nullptr, 0, 20, nullptr);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return m_fetches != fetches;
}

std::vector<PushDevice::Message> PushDevice::takeArrived() {
    std::vector<Message> out;
    // The swap empties the list in one step; m_seen still remembers the ids, so a repeat does not
    // come back here.
    out.swap(m_arrived);
    return out;
}

}  // namespace tvo::runtime
