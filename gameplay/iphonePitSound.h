// The few audio operations the pit stop uses, in one place, so every call goes through the
// installed audio service.
#pragma once

#include <string>

namespace iphonePitSound {

void playEffect(const std::string& file);
void stopAllEffects();
void playMusic(const std::string& file, bool loop);
void stopMusic();
void pauseMusic();
void resumeMusic();

}  // namespace iphonePitSound
