/*
 * Remembers the started track and whether it was audible on leaving, and passes playback on to the
 * audio service. enterBackground sets that flag and either resume function clears it, so a second
 * resume restarts nothing.
 */
#include "state/GameMusic.h"

#include "platform/Services.h"

namespace GameMusic {

namespace {

struct State {
    std::string track;
    bool audibleWhenLeft = false;
};

State& state() {
    static State s;
    return s;
}

tvo::platform::AudioEngine* audio() { return tvo::platform::services().audio; }

}  // namespace

void play(const std::string& file, bool loop) {
    state().track = file;
    audio()->playBackgroundMusic(file, loop);
}

void stop() {
    state().track.clear();
    audio()->stopBackgroundMusic();
}

const std::string& current() { return state().track; }

void enterBackground() {
    // Asked before the pause, which would make the track look silent.
    state().audibleWhenLeft = audio()->isBackgroundMusicPlaying();
    audio()->pauseBackgroundMusic();
}

void resumeInSameScene() {
    if (state().audibleWhenLeft) audio()->resumeBackgroundMusic();
    state().audibleWhenLeft = false;
}

void resumeOnNewHub() {
    // Menu music that was not audible matches neither branch: it stays paused and its name is
    // kept.
    if (state().audibleWhenLeft && state().track == kMenuMusic)
        audio()->resumeBackgroundMusic();
    else if (!state().track.empty() && state().track != kMenuMusic)
        stop();
    state().audibleWhenLeft = false;
}

void forget() { state() = State{}; }

}  // namespace GameMusic
