// The headless push device: no service behind it. A test hands it the messages a service would
// queue (deliver); a fetch (completeOneFetch, or a poll once started) hands them out, each id once.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/PushDevice.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

class RecordingPushDevice : public PushDevice {
public:
    // A message queued for this device, handed out by the next fetch.
    void deliver(Message message);

    void setWaitSeconds(int seconds) override;
    int waitSeconds() const override { return m_waitSeconds; }
    void setRetryDelay(std::chrono::milliseconds) override {}
    void start() override;
    void stop() override;
    void poll() override;
    bool completeOneFetch(double seconds) override;
    std::vector<Message> takeArrived() override;
    Phase phase() const override { return m_phase; }
    bool hasRegistrationId() const override { return m_phase != Phase::Stopped || m_fetches > 0; }
    unsigned fetchesCompleted() const override { return m_fetches; }
    unsigned failures() const override { return 0; }

    const CallLog& log() const { return m_log; }
    void clear();

private:
    void fetch();

    CallLog m_log;
    Phase m_phase = Phase::Stopped;
    int m_waitSeconds = 25;
    std::vector<Message> m_queued, m_arrived;
    std::set<std::string> m_seen;
    unsigned m_fetches = 0;
};

}  // namespace tvo::platform
