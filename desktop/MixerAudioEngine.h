// Sound through SDL2_mixer: the music channel and the effect channels.
//
// Files are found by bare name through FileUtils. The format is taken from the content, not the
// name (the pack's ".mp3" names hold WAV data), because both loaders sniff the bytes.
#pragma once

#include <map>
#include <string>

#include "platform/AudioEngine.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace tvo::desktop {

class MixerAudioEngine : public platform::AudioEngine {
public:
    MixerAudioEngine() = default;
    ~MixerAudioEngine() override;

    // Opens the audio device; false (logged) when there is none: the game then runs silent.
    bool open();
    bool isOpen() const { return m_open; }
    void close();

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

    // The mixer channel an effect id plays on, -1 when it has finished or was stopped.
    int channelOf(unsigned id) const;

private:
    Mix_Music* music(const std::string& file);
    Mix_Chunk* chunk(const std::string& file);

    bool m_open = false;
    bool m_ownsAudioSubsystem = false;
    float m_musicVolume = 1.f, m_effectsVolume = 1.f;
    std::map<std::string, Mix_Music*> m_music;   // full path -> music (nullptr: failed, not retried)
    std::map<std::string, Mix_Chunk*> m_chunks;  // full path -> effect
    Mix_Music* m_current = nullptr;
    unsigned m_nextId = 1;
    std::map<int, unsigned> m_channelIds;  // channel -> id of the effect started on it
};

}  // namespace tvo::desktop
