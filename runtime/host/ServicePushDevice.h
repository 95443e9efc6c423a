// The push device backed by our cloud service (platform::PushDevice), for the desktop and the
// driver: it gets its registration id from the service, fetches the messages queued for it with a
// long poll and acknowledges them, on an HTTP client of its own (never the game's one-at-a-time
// queue on the shared client, so a held fetch delays no game request). Requests are signed as the
// service asks (CloudAPI::signedHeaders), without a session token. The registration id is the
// device's credential for its queue: it is never logged (the client is quiet).
//
// An id not acknowledged yet (the acknowledgement was lost) is acknowledged with the next answer.
//
// A new registration id (the first one, or one after the service forgot the old one and answered 404)
// is registered for the player signed in on this device, with the session, before messages are
// fetched; otherwise that player's messages would stop without a word until the next sign-in.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "platform/PushDevice.h"

namespace tvo::runtime {

class ServicePushDevice : public platform::PushDevice {
public:
    // `transport`: how its requests travel (the build's default when none is given).
    explicit ServicePushDevice(std::unique_ptr<HttpTransport> transport = makeDefaultHttpTransport());
    ~ServicePushDevice() override;
    ServicePushDevice(const ServicePushDevice&) = delete;
    ServicePushDevice& operator=(const ServicePushDevice&) = delete;

    void setWaitSeconds(int seconds) override;
    int waitSeconds() const override { return m_waitSeconds; }
    void setRetryDelay(std::chrono::milliseconds delay) override { m_retryDelay = delay; }

    void start() override;
    void stop() override;
    void poll() override;
    bool completeOneFetch(double seconds) override;
    std::vector<Message> takeArrived() override;

    Phase phase() const override { return m_phase; }
    bool hasRegistrationId() const override { return !m_token.empty(); }
    unsigned fetchesCompleted() const override { return m_fetches; }
    unsigned failures() const override { return m_failures; }

private:
    void next();
    void begin(HttpRequest::Type method, const std::string& path, const std::string& body, long timeoutSeconds,
               bool withSession = false);
    void finished(long status, const std::string& body);
    void fail(const char* what, long status);
    void fetch();
    void acknowledge();
    void linkToSignedInPlayer();
    void fetchDone();

    HttpClient m_http;
    Phase m_phase = Phase::Stopped;
    int m_waitSeconds = 25;
    std::chrono::milliseconds m_retryDelay{3000};
    std::chrono::steady_clock::time_point m_retryAt;
    std::string m_token;
    bool m_linkPending = false;  // a new id waits to be registered for the signed-in player
    bool m_linking = false;      // that registration is on the wire
    std::set<std::string> m_seen;
    std::vector<std::string> m_toAcknowledge;
    std::vector<Message> m_arrived;
    unsigned m_fetches = 0;
    unsigned m_failures = 0;
    unsigned m_failStreak = 0;
};

}  // namespace tvo::runtime
