/*
 * Plays music and effects through WebAudio. The C++ methods resolve file names and pass full paths
 * to the JS functions, which share one state object made by open() and dropped by close().
 * Decoding is asynchronous, so a play call returns before anything sounds, and the decode
 * callbacks first check that their track or effect is still wanted. Volumes set while closed are
 * remembered and applied by open().
 */
#include "web/WebAudioEngine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

// The JS side keeps everything in Module.torvaloAudio: the context, the two gain nodes, the decoded
// buffers by path (a Promise while decoding), the music source and the effect sources by id.
// clang-format off
EM_JS(int, tvo_audio_open, (), {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    var a = { ctx: new AC(), buffers: new Map(), effects: new Map(), music: null };
    a.musicGain = a.ctx.createGain();
    a.musicGain.connect(a.ctx.destination);
    a.effectsGain = a.ctx.createGain();
    a.effectsGain.connect(a.ctx.destination);
    a.suspended = false;
    a.unlock = function() {
        // Browsers can hold a context suspended until the user acts, so a press or key resumes it,
        // except while the app itself has suspended the sound.
        if (!a.suspended && a.ctx.state !== 'running') a.ctx.resume();
    };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        // Capturing on the window lets this run even when an element further down stops the event.
        window.addEventListener(type, a.unlock, { capture: true, passive: true });
    });
    a.decode = function(path) {
        // A file still being decoded returns its pending promise, so several plays share one
        // decode.
        var known = a.buffers.get(path);
        if (known) return known;
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            console.warn('WEB: cannot read sound ' + path);
            bytes = null;
        }
        // decodeAudioData detaches the buffer it is given, so it gets a copy of exactly the file's
        // bytes. A failed read or decode ends as null, which is kept like a buffer and makes the
        // players skip the sound.
        var promise = bytes
            ? a.ctx.decodeAudioData(bytes.slice().buffer).catch(function() {
                  console.warn('WEB: cannot decode sound ' + path);
                  return null;
              })
            : Promise.resolve(null);
        // This callback cannot run before the current code finishes, so the pending promise is
        // stored first and then replaced.
        promise.then(function(buffer) { a.buffers.set(path, Promise.resolve(buffer)); });
        a.buffers.set(path, promise);
        return promise;
    };
    Module.torvaloAudio = a;
    return 1;
});

EM_JS(void, tvo_audio_close, (), {
    var a = Module.torvaloAudio;
    if (!a) return;
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        // Removal matches on the function and the capture flag, so both must be the same as when
        // adding.
        window.removeEventListener(type, a.unlock, { capture: true });
    });
    a.ctx.close();
    Module.torvaloAudio = null;
});

// The flag keeps unlock() from resuming the context on a press. Suspending also stops the
// context's clock, so music positions stay right.
EM_JS(void, tvo_audio_suspend, (int suspended), {
    var a = Module.torvaloAudio;
    if (!a) return;
    a.suspended = !!suspended;
    if (suspended) a.ctx.suspend(); else a.ctx.resume();
});

EM_JS(void, tvo_audio_preload, (const char* path), {
    var a = Module.torvaloAudio;
    if (a) a.decode(UTF8ToString(path));
});

EM_JS(void, tvo_audio_play_music, (const char* pathPtr, int loop), {
    var a = Module.torvaloAudio;
    if (!a) return;
    if (a.music && a.music.source) a.music.source.stop();
    var m = { path: UTF8ToString(pathPtr), loop: !!loop, source: null, startedAt: 0, offset: 0, paused: false, ended: false };
    a.music = m;
    a.startMusic = function(track) {
        a.decode(track.path).then(function(buffer) {
            // The track may have been replaced, stopped or paused while decoding. Pausing and
            // resuming in that time leaves two callbacks waiting, and the source test lets only
            // the first one start.
            if (a.music !== track || track.paused || track.source || !buffer) return;
            var s = a.ctx.createBufferSource();
            s.buffer = buffer;
            s.loop = track.loop;
            s.connect(a.musicGain);
            s.onended = function() {
                // stop() fires this too; a pause clears track.source beforehand, so it is not
                // taken for the track's end.
                if (track.source === s && !track.loop) { track.source = null; track.ended = true; }
            };
            track.source = s;
            // Dated back by the offset, so the clock minus startedAt is the position: resuming at
            // 50 with offset 12 gives 38, and a pause at 53 finds 15.
            track.startedAt = a.ctx.currentTime - track.offset;
            // A looping track's offset can outgrow its length: 130 seconds into a 60 second track
            // starts at 10.
            s.start(0, track.offset % buffer.duration);
        });
    };
    a.startMusic(m);
});

EM_JS(void, tvo_audio_stop_music, (), {
    var a = Module.torvaloAudio;
    if (!a || !a.music) return;
    if (a.music.source) a.music.source.stop();
    a.music = null;
});

EM_JS(void, tvo_audio_pause_music, (int pause), {
    var a = Module.torvaloAudio;
    if (!a || !a.music || a.music.ended) return;
    var m = a.music;
    if (pause) {
        if (m.paused) return;
        m.paused = true;
        if (m.source) {
            m.offset = a.ctx.currentTime - m.startedAt;
            var s = m.source;
            // A buffer source can be started only once, so a pause discards it and a resume makes
            // a new one from the offset.
            m.source = null;
            s.stop();
        }
    } else if (m.paused) {
        m.paused = false;
        a.startMusic(m);
    }
});

// A track counts as playing from the play call on, also while it is still being decoded.
EM_JS(int, tvo_audio_music_playing, (), {
    var a = Module.torvaloAudio;
    return a && a.music && !a.music.paused && !a.music.ended ? 1 : 0;
});

// The effect is listed before its sound is decoded, so it can be stopped, or pushed out by newer
// ones, before it has a source.
EM_JS(void, tvo_audio_play_effect, (const char* pathPtr, int loop, unsigned id, int maxEffects), {
    var a = Module.torvaloAudio;
    if (!a) return;
    var path = UTF8ToString(pathPtr);
    var effect = { source: null, stopped: false };
    a.effects.set(id, effect);
    // Map keeps insertion order: the first entries are the effects started longest ago.
    while (a.effects.size > maxEffects) {
        // With a limit of 2 and effects 5 and 6 listed, starting 7 stops 5.
        var oldest = a.effects.keys().next().value;
        var e = a.effects.get(oldest);
        e.stopped = true;
        if (e.source) e.source.stop();
        a.effects.delete(oldest);
    }
    a.decode(path).then(function(buffer) {
        if (effect.stopped || !buffer) { a.effects.delete(id); return; }
        var s = a.ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = !!loop;
        s.connect(a.effectsGain);
        // The entry is removed only if it is still this effect's own, as ids can come round again.
        s.onended = function() { if (a.effects.get(id) === effect) a.effects.delete(id); };
        effect.source = s;
        s.start();
    });
});

EM_JS(void, tvo_audio_stop_effect, (unsigned id), {
    var a = Module.torvaloAudio;
    if (!a) return;
    var stopOne = function(e) { e.stopped = true; if (e.source) e.source.stop(); };
    if (id === 0) {
        // Id 0 stands for all effects.
        a.effects.forEach(stopOne);
        a.effects.clear();
        return;
    }
    var e = a.effects.get(id);
    if (!e) return;
    stopOne(e);
    a.effects.delete(id);
});

EM_JS(void, tvo_audio_volumes, (float music, float effects), {
    var a = Module.torvaloAudio;
    if (!a) return;
    a.musicGain.gain.value = music;
    a.effectsGain.gain.value = effects;
});
// clang-format on

namespace tvo::web {

namespace {
// std::clamp would let NaN through, so it becomes silence here.
float clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
}  // namespace

WebAudioEngine::~WebAudioEngine() { close(); }

bool WebAudioEngine::open() {
    if (m_open) return true;
    if (!tvo_audio_open()) {
        log("WEB: the browser has no WebAudio; the game runs silent");
        return false;
    }
    m_open = true;
    // New gain nodes start at full volume, so the remembered volumes must be set again.
    tvo_audio_volumes(m_musicVolume, m_effectsVolume);
    return true;
}

void WebAudioEngine::close() {
    if (!m_open) return;
    tvo_audio_close();
    m_open = false;
}

void WebAudioEngine::setSuspended(bool suspended) {
    if (m_open) tvo_audio_suspend(suspended ? 1 : 0);
}

std::string WebAudioEngine::pathOf(const std::string& file) {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

// Music and effects share the decoded buffers, so one preload serves both.
void WebAudioEngine::preloadBackgroundMusic(const std::string& file) { preloadEffect(file); }

void WebAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!m_open) return;
    const std::string path = pathOf(file);
    // With an empty path the current music plays on.
    if (!path.empty()) tvo_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioEngine::stopBackgroundMusic() {
    if (m_open) tvo_audio_stop_music();
}

void WebAudioEngine::pauseBackgroundMusic() {
    if (m_open) tvo_audio_pause_music(1);
}

void WebAudioEngine::resumeBackgroundMusic() {
    if (m_open) tvo_audio_pause_music(0);
}

bool WebAudioEngine::isBackgroundMusicPlaying() const { return m_open && tvo_audio_music_playing() != 0; }

void WebAudioEngine::preloadEffect(const std::string& file) {
    if (!m_open) return;
    const std::string path = pathOf(file);
    if (!path.empty()) tvo_audio_preload(path.c_str());
}

// The caller gets an id even when nothing plays. After the largest unsigned value the count skips
// 0, which the JS side reads as all effects.
unsigned WebAudioEngine::playEffect(const std::string& file, bool loop) {
    const unsigned id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    if (!m_open) return id;
    const std::string path = pathOf(file);
    if (!path.empty()) tvo_audio_play_effect(path.c_str(), loop ? 1 : 0, id, kMaxEffects);
    return id;
}

void WebAudioEngine::stopEffect(unsigned id) {
    // Without the test for 0, stopping that id would silence every effect.
    if (m_open && id != 0) tvo_audio_stop_effect(id);
}

void WebAudioEngine::stopAllEffects() {
    if (m_open) tvo_audio_stop_effect(0);
}

void WebAudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clamp01(volume);
    if (m_open) tvo_audio_volumes(m_musicVolume, m_effectsVolume);
}

void WebAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clamp01(volume);
    if (m_open) tvo_audio_volumes(m_musicVolume, m_effectsVolume);
}

}  // namespace tvo::web
