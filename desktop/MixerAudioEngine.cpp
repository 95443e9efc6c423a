/*
 * Plays one music track and many overlapping effects through SDL_mixer. Sounds are loaded on first
 * use, or earlier by the preload calls, and stay cached by full path until close(). Until open()
 * succeeds nothing sounds, but volumes are still stored and playEffect() still hands out ids.
 * playEffect() records which id it started on which channel, and stopEffect() finds the channel
 * again through channelOf(). Entries of finished effects may linger in that map, so a lookup also
 * asks the mixer whether the channel is playing.
 */
#include "desktop/MixerAudioEngine.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo::desktop {

namespace {
// Effect channels at start; when every one is busy the pool grows up to kMaxChannels (a frame loop
// that runs faster than real time, as offscreen, starts effects faster than they play out), and
// past that the effect started longest ago gives its channel to the new one. A new effect is
// never dropped: it is what the player has just done.
constexpr int kChannels = 16;
constexpr int kMaxChannels = 64;
// NaN needs its own test: its comparisons are all false, so std::clamp would return it unchanged.
float clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
// Maps 0..1 to the mixer's 0..128, so 0.5 becomes 64.
int toMixerVolume(float v) { return int(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }
}  // namespace

MixerAudioEngine::~MixerAudioEngine() { close(); }

bool MixerAudioEngine::open() {
    if (m_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("DESKTOP: no audio (%s); the game runs silent", SDL_GetError());
            return false;
        }
        // Remembered so that close() shuts down the audio subsystem only if it was started here.
        m_ownsAudioSubsystem = true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // WAV needs no decoder library; the others are optional
    // 44.1 kHz stereo with a buffer of 1024 sample frames, about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("DESKTOP: cannot open the audio device (%s); the game runs silent", Mix_GetError());
        if (m_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_ownsAudioSubsystem = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    m_open = true;
    // Volumes set while the device was closed take effect here.
    Mix_VolumeMusic(toMixerVolume(m_musicVolume));
    Mix_Volume(-1, toMixerVolume(m_effectsVolume));
    return true;
}

// The order matters: playback is halted before the sounds are freed, so the mixer is not reading
// them, and the device is closed last. Clearing m_open makes a second call, such as the
// destructor's after an explicit close(), do nothing.
void MixerAudioEngine::close() {
    if (!m_open) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, m] : m_music)
        if (m) Mix_FreeMusic(m);
    for (auto& [path, c] : m_chunks)
        if (c) Mix_FreeChunk(c);
    m_music.clear();
    m_chunks.clear();
    m_current = nullptr;
    m_channelIds.clear();
    Mix_CloseAudio();
    Mix_Quit();
    if (m_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_ownsAudioSubsystem = false;
    m_open = false;
}

Mix_Music* MixerAudioEngine::music(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return nullptr;  // logged by FileUtils
    auto it = m_music.find(path);
    if (it != m_music.end()) return it->second;
    Mix_Music* m = nullptr;
    // The 1 hands rw to the loader, which closes it whether or not loading succeeds.
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) m = Mix_LoadMUS_RW(rw, 1);
    if (!m) log("DESKTOP: cannot load music '%s': %s", path.c_str(), Mix_GetError());
    // A failed load is stored too, so it is logged once; a name that resolves to no path is not
    // stored and is looked up again each time.
    m_music[path] = m;
    return m;
}

Mix_Chunk* MixerAudioEngine::chunk(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return nullptr;
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) c = Mix_LoadWAV_RW(rw, 1);
    if (!c) log("DESKTOP: cannot load sound '%s': %s", path.c_str(), Mix_GetError());
    m_chunks[path] = c;
    return c;
}

void MixerAudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (m_open) music(file);
}

void MixerAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!m_open) return;
    Mix_Music* m = music(file);
    if (!m) return;
    // Reached only once the new track has loaded, so a missing or unreadable file leaves the
    // current music playing.
    Mix_HaltMusic();
    // Music counts plays, so 1 means once, while Mix_PlayChannel counts extra repeats, so there 0
    // means once.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        log("DESKTOP: cannot play music '%s': %s", file.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(toMixerVolume(m_musicVolume));
    m_current = m;
}

void MixerAudioEngine::stopBackgroundMusic() {
    if (!m_open) return;
    Mix_HaltMusic();
    m_current = nullptr;
}

void MixerAudioEngine::pauseBackgroundMusic() {
    if (m_open) Mix_PauseMusic();
}

void MixerAudioEngine::resumeBackgroundMusic() {
    if (m_open) Mix_ResumeMusic();
}

// SDL_mixer still reports paused music as playing, hence the second test.
bool MixerAudioEngine::isBackgroundMusicPlaying() const { return m_open && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioEngine::preloadEffect(const std::string& file) {
    if (m_open) chunk(file);
}

// Looks for a channel in three steps: a free one, a larger pool, then the one taken from the
// oldest effect. An id is returned even when nothing could be played, and it is never 0, because
// the counter skips 0 when it wraps.
unsigned MixerAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    if (!m_open) return id;
    Mix_Chunk* c = chunk(file);
    if (!c) return id;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        const int channels = Mix_AllocateChannels(-1);
        if (channels < kMaxChannels) {
            // The pool doubles from 16 to 32 and then 64; the call with -1 above only reads the
            // current count.
            Mix_AllocateChannels(std::min(channels * 2, kMaxChannels));
            channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        }
    }
    if (channel < 0) {
        // Ids grow with every effect started, so the smallest id still playing is the oldest.
        int oldest = -1;
        unsigned oldestId = 0;
        for (auto& [ch, started] : m_channelIds) {
            if (Mix_Playing(ch) && (oldest < 0 || started < oldestId)) {
                oldest = ch;
                oldestId = started;
            }
        }
        if (oldest < 0) oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            m_channelIds.erase(oldest);
            channel = Mix_PlayChannel(oldest, c, loop ? -1 : 0);
        }
    }
    if (channel < 0) {
        log("DESKTOP: cannot play '%s': %s", file.c_str(), Mix_GetError());
        return id;
    }
    // Set for each start because channels added by growing the pool did not get the volume applied
    // in open() or setEffectsVolume().
    Mix_Volume(channel, toMixerVolume(m_effectsVolume));
    // Replaces any earlier id on this channel, so that older id no longer finds a channel and
    // cannot stop the new effect.
    m_channelIds[channel] = id;
    return id;
}

int MixerAudioEngine::channelOf(unsigned id) const {
    if (!m_open) return -1;
    for (auto& [channel, started] : m_channelIds)
        if (started == id) return Mix_Playing(channel) ? channel : -1;
    return -1;
}

void MixerAudioEngine::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_channelIds.erase(channel);
}

void MixerAudioEngine::stopAllEffects() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    m_channelIds.clear();
}

void MixerAudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clamp01(volume);
    if (m_open) Mix_VolumeMusic(toMixerVolume(m_musicVolume));
}

void MixerAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clamp01(volume);
    // Channel -1 addresses all channels, so effects already playing change too.
    if (m_open) Mix_Volume(-1, toMixerVolume(m_effectsVolume));
}

}  // namespace tvo::desktop
