/*
 * Imitates an audio engine by logging calls and updating plain state, with no sound behind it.
 * Music is described by a file name and playing, paused and loop flags; effects by increasing ids,
 * of which only looping ones are remembered. Since nothing really plays, music that does not loop
 * still counts as playing until it is stopped.
 */
#include "platform/recording/RecordingAudioEngine.h"

#include <algorithm>
#include <cstdio>

namespace tvo::platform {

namespace {
std::string volumeText(float v) {
    char buf[32];
    // Two decimals keep log text stable: 0.5 is logged as "0.50".
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
}  // namespace

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    m_log.record("preloadBackgroundMusic", {file});
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    m_log.record("playBackgroundMusic", {file, loop ? "loop" : "once"});
    m_music = file;
    m_musicPlaying = true;
    // Starting a track drops a pause left from the one before.
    m_musicPaused = false;
    m_musicLoop = loop;
}

void RecordingAudioEngine::stopBackgroundMusic() {
    m_log.record("stopBackgroundMusic");
    m_musicPlaying = false;
    m_musicPaused = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    m_log.record("pauseBackgroundMusic");
    // Pausing with no music playing is logged but changes nothing, so a paused flag implies a
    // playing one.
    if (m_musicPlaying) m_musicPaused = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    m_log.record("resumeBackgroundMusic");
    m_musicPaused = false;
}

bool RecordingAudioEngine::isBackgroundMusicPlaying() const { return m_musicPlaying && !m_musicPaused; }

void RecordingAudioEngine::preloadEffect(const std::string& file) { m_log.record("preloadEffect", {file}); }

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned id = m_nextEffect++;
    m_log.record("playEffect", {file, loop ? "loop" : "once", std::to_string(id)});
    // One-shot effects are not tracked, so stopping one later erases nothing.
    if (loop) m_looping.insert(id);
    return id;
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    m_log.record("stopEffect", {std::to_string(id)});
    m_looping.erase(id);
}

void RecordingAudioEngine::stopAllEffects() {
    m_log.record("stopAllEffects");
    m_looping.clear();
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before logging, so a request for 1.5 is stored as 1 and logged as "1.00".
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
    m_log.record("setBackgroundMusicVolume", {volumeText(m_musicVolume)});
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    m_log.record("setEffectsVolume", {volumeText(m_effectsVolume)});
}

// Assigning a fresh object also restores full volumes and restarts effect ids at 1.
void RecordingAudioEngine::clear() { *this = RecordingAudioEngine(); }

}  // namespace tvo::platform
