// The game's one background track, played through the audio service, with the name of the track
// kept: whether music may resume after the app comes back depends on what it is and on whether it
// was audible when the app left.
#pragma once

#include <string>

namespace GameMusic {

inline constexpr const char* kMenuMusic = "ZUV_MenuBgSFX.mp3";

void play(const std::string& file, bool loop);
void stop();
// The track last started and not stopped since ("" when none).
const std::string& current();

// The app goes to the background: remembers whether the track was audible (not paused by the game,
// as the pause overlay does), then pauses it.
void enterBackground();
// The app is back and the running scene stays: the track resumes only when it was audible when the
// app left (a track the game itself paused stays paused).
void resumeInSameScene();
// The app is back and a fresh hub replaces whatever ran: only the menu music belongs to the hub, so
// it resumes when it was audible; any other track (the car's idle loop of a replaced stop) stops.
void resumeOnNewHub();

// Forgets the track and what was audible: a new process (or a test simulating one) starts.
void forget();

}  // namespace GameMusic
