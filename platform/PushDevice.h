// The device side of the game's push messages, as a phone's push system does it for the game: a
// registration id stored under "reg_id" (the game sends it when it registers a signed-in player),
// then fetch after fetch of the messages queued for it, each acknowledged. Nothing waits: poll()
// moves the work forward and returns at once, so a long poll of the service never holds up a frame.
//
// A message is handed out once (by id), even when the service sends it again.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tvo::platform {

class PushDevice {
public:
    struct Message {
        std::string id;
        std::vector<std::pair<std::string, std::string>> payload;  // in the order sent
        std::string value(const std::string& key) const {
            for (const auto& [k, v] : payload)
                if (k == key) return v;
            return "";
        }
    };
    enum class Phase { Stopped, Registering, Fetching, Acknowledging, Waiting };

    static constexpr const char* kRegIdKey = "reg_id";

    virtual ~PushDevice() = default;

    // How long the service may hold a fetch while the queue is empty (at most 60; 0 answers at once).
    virtual void setWaitSeconds(int seconds) = 0;
    virtual int waitSeconds() const = 0;
    // The pause before the next try after a failed request; it doubles with each failure in a row,
    // up to a minute.
    virtual void setRetryDelay(std::chrono::milliseconds delay) = 0;

    // Begins: a registration id when "reg_id" holds none, then fetch after fetch.
    virtual void start() = 0;
    // Ends the transfer under way; messages already handed out stay handed out.
    virtual void stop() = 0;
    // Moves the work forward without waiting.
    virtual void poll() = 0;
    // For the driver and tests: polls, waiting on the connection (never running a frame), until
    // one more fetch has been answered and acknowledged or a request failed, at most `seconds` of
    // real time. True when a fetch completed.
    virtual bool completeOneFetch(double seconds) = 0;

    // Messages that arrived since the last call, oldest first; each id once.
    virtual std::vector<Message> takeArrived() = 0;

    virtual Phase phase() const = 0;
    virtual bool hasRegistrationId() const = 0;
    virtual unsigned fetchesCompleted() const = 0;
    virtual unsigned failures() const = 0;
};

}  // namespace tvo::platform
