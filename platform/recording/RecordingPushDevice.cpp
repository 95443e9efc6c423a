/*
 * Simulates push delivery with two lists: deliver() fills the queue, fetch() moves unseen messages
 * to the arrived list, and takeArrived() hands that list over and empties it. poll() fetches only
 * when started and something is queued.
 */
#include "platform/recording/RecordingPushDevice.h"

#include <algorithm>

namespace tvo::platform {

void RecordingPushDevice::deliver(Message message) { m_queued.push_back(std::move(message)); }

void RecordingPushDevice::setWaitSeconds(int seconds) { m_waitSeconds = std::clamp(seconds, 0, 60); }

void RecordingPushDevice::start() {
    if (m_phase != Phase::Stopped) return;
    m_log.record("start");
    m_phase = Phase::Waiting;
}

void RecordingPushDevice::stop() {
    if (m_phase == Phase::Stopped) return;
    m_log.record("stop");
    m_phase = Phase::Stopped;
}

void RecordingPushDevice::poll() {
    if (m_phase != Phase::Stopped && !m_queued.empty()) fetch();
}

bool RecordingPushDevice::completeOneFetch(double) {
    // Starts a stopped device first, and fetches even when the queue is empty, so the fetch count
    // still rises.
    start();
    fetch();
    return true;
}

void RecordingPushDevice::fetch() {
    m_log.record("fetch");
    for (Message& m : m_queued)
        if (m_seen.insert(m.id).second) m_arrived.push_back(std::move(m));
    m_queued.clear();
    ++m_fetches;
}

std::vector<PushDevice::Message> RecordingPushDevice::takeArrived() {
    std::vector<Message> out;
    out.swap(m_arrived);
    return out;
}

void RecordingPushDevice::clear() {
    m_log.clear();
    m_phase = Phase::Stopped;
    m_waitSeconds = 25;
    m_queued.clear();
    m_arrived.clear();
    // Forgetting the ids lets the same messages arrive again.
    m_seen.clear();
    m_fetches = 0;
}

}  // namespace tvo::platform
