// Sound through WebAudio (platform::AudioEngine): the music track and the effects, each through a
// gain node at the same linear volume the desktop's mixer uses. Files are found by bare name
// through FileUtils and decoded by the browser from their bytes (decodeAudioData sniffs the
// content, so the pack's WAV data under ".mp3" names plays). Decoding is asynchronous: a sound
// asked for before its file is decoded starts once it is. At most kMaxEffects effects sound at
// once; past that the one started longest ago gives way, as on the desktop.
//
// Browsers keep an audio context silent until the player touches the page: open() makes the
// context and resumes it on the first touch, click or key.
#pragma once

#include <string>

#include "platform/AudioEngine.h"

namespace tvo::web {

class WebAudioEngine : public platform::AudioEngine {
public:
    static constexpr int kMaxEffects = 64;

    WebAudioEngine() = default;
    ~WebAudioEngine() override;
    WebAudioEngine(const WebAudioEngine&) = delete;
    WebAudioEngine& operator=(const WebAudioEngine&) = delete;

    // Makes the audio context; false (logged) when the browser has none: the game runs silent.
    bool open();
    bool isOpen() const { return m_open; }
    void close();
    // The page hid or showed: the context suspends and resumes (no sound plays behind a hidden tab).
    void setSuspended(bool suspended);

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }

private:
    // The full path of a sound file; "" when it is not found (logged by FileUtils).
    static std::string pathOf(const std::string& file);

    bool m_open = false;
    float m_musicVolume = 1.f, m_effectsVolume = 1.f;
    unsigned m_nextId = 1;
};

}  // namespace tvo::web
