/*
 * Turns the sound choice into volumes of 1 or 0; applySoundSwitch alone leaves the stored choice
 * untouched.
 */
#include "state/SoundSwitch.h"

#include "platform/Services.h"
#include "state/ZUV_SharedClass.h"

void applySoundSwitch(bool on) {
    tvo::platform::AudioEngine* audio = tvo::platform::services().audio;
    audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
    audio->setEffectsVolume(on ? 1.0f : 0.0f);
}

void setSoundSwitch(bool on) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->bIsSoundOn = on;
    // Despite its name, this call writes the save file.
    shared->saveValuesFromSaveFile();
    applySoundSwitch(on);
}
