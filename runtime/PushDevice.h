// The device side of the push service, as a phone's push system would do it for the game: the
// device gets a registration id from the service once and stores it under "reg_id" (the game sends
// it when it registers a signed-in player), then fetches the messages queued for it and
// acknowledges them, over a connection of its own (never the game's one-at-a-time cloud queue).
//
// Everything runs on the game thread and nothing waits: poll() moves the one transfer forward
// through libcurl's multi interface and returns at once, so a long poll of the service never holds
// up a frame. Requests are signed as the service asks (CloudAPI::signedHeaders), without a session
// token. The registration id is the device's credential for its queue: it is never logged.
//
// A message is handed out once (by id), even when an acknowledgement was lost and the service sends
// it again; an id not acknowledged yet is acknowledged with the next answer.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tvo::runtime {

class PushDevice {
public:
    struct Message {
        std::string id;
        std::vector<std::pair<std::string, std::string>> payload;  // in the order sent
        std::string value(const std::string& key) const;
    };
    enum class Phase { Stopped, Registering, Fetching, Acknowledging, Waiting };

    static constexpr const char* kRegIdKey = "reg_id";

    PushDevice();
    ~PushDevice();
    PushDevice(const PushDevice&) = delete;
    PushDevice& operator=(const PushDevice&) = delete;

    // How long the service may hold a fetch while the queue is empty (at most 60; 0 answers at once).
    void setWaitSeconds(int seconds);
    int waitSeconds() const { return m_waitSeconds; }
    // The pause before the next try after a failed request (service down, a bad answer); it doubles
    // with each failure in a row, up to a minute.
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    // Begins: a registration id when "reg_id" holds none, then fetch after fetch.
    void start();
    // Ends the transfer under way; messages already handed out stay handed out.
    void stop();
    // Moves the work forward without waiting.
    void poll();
    // For the driver and tests: polls, waiting on the connection (never running a frame), until
    // one more fetch has been answered and acknowledged or a request failed, at most `seconds` of
    // real time. True when a fetch completed.
    bool completeOneFetch(double seconds);

    // Messages that arrived since the last call, oldest first; each id once.
    std::vector<Message> takeArrived();

    Phase phase() const { return m_phase; }
    bool hasRegistrationId() const { return !m_token.empty(); }
    unsigned fetchesCompleted() const { return m_fetches; }
    unsigned failures() const { return m_failures; }

private:
    struct Transfer;

    void next();
    void begin(const std::string& method, const std::string& path, const std::string& body, long timeoutSeconds);
    void finished(long status, const std::string& body);
    void fail(const char* what, long status);
    void fetch();
    void acknowledge();
    void fetchDone();

    Phase m_phase = Phase::Stopped;
    int m_waitSeconds = 25;
    std::chrono::milliseconds m_retryDelay{3000};
    std::chrono::steady_clock::time_point m_retryAt;
    std::string m_token;
    Transfer* m_transfer = nullptr;
    std::set<std::string> m_seen;
    std::vector<std::string> m_toAcknowledge;
    std::vector<Message> m_arrived;
    unsigned m_fetches = 0;
    unsigned m_failures = 0;
    unsigned m_failStreak = 0;
};

}  // namespace tvo::runtime
