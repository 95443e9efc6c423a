// Audio engine that plays nothing and records every call and the resulting state.
#pragma once

#include <set>
#include <string>

#include "platform/AudioEngine.h"
#include "platform/recording/CallLog.h"

namespace tvo::platform {

// Setters and play calls change both the log and the state; the getters below read the state and
// leave no log entry.
class RecordingAudioEngine : public AudioEngine {
public:
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    // Returns the id to pass to stopEffect; ids count up from 1 and are used for one-shot effects
    // too.
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }

    const CallLog& log() const { return m_log; }
    // The last file played. It keeps its value after stopBackgroundMusic, so ask
    // isBackgroundMusicPlaying whether it is still on.
    const std::string& currentMusic() const { return m_music; }
    // Also describes the last play call, even once the music has stopped.
    bool isMusicLooping() const { return m_musicLoop; }
    bool isMusicPaused() const { return m_musicPaused; }
    // Ids of looping effects still playing (one-shot effects end at once).
    const std::set<unsigned>& loopingEffects() const { return m_looping; }
    void clear();

private:
    CallLog m_log;
    std::string m_music;
    // Paused music keeps m_musicPlaying true; isBackgroundMusicPlaying combines the two flags.
    bool m_musicPlaying = false, m_musicPaused = false, m_musicLoop = false;
    float m_musicVolume = 1, m_effectsVolume = 1;
    unsigned m_nextEffect = 1;
    // Ids enter through playEffect with loop set and leave through stopEffect, stopAllEffects or
    // clear.
    std::set<unsigned> m_looping;
};

}  // namespace tvo::platform
