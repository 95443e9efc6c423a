/*
 * Passes effects and pausing straight to the installed audio service, while starting and stopping
 * music goes through GameMusic.
 */
#include "gameplay/iphonePitSound.h"

#include "platform/Services.h"
#include "state/GameMusic.h"

namespace iphonePitSound {

namespace {
// Looked up on each call and never stored, so a replaced service takes effect at once.
tvo::platform::AudioEngine* audio() { return tvo::platform::services().audio; }
}  // namespace

void playEffect(const std::string& file) { audio()->playEffect(file, false); }
void stopAllEffects() { audio()->stopAllEffects(); }
void playMusic(const std::string& file, bool loop) { GameMusic::play(file, loop); }
void stopMusic() { GameMusic::stop(); }
void pauseMusic() { audio()->pauseBackgroundMusic(); }
void resumeMusic() { audio()->resumeBackgroundMusic(); }

}  // namespace iphonePitSound
