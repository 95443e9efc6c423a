// The sound switch: the player's choice (ZUV_SharedClass::bIsSoundOn, saved) and the two
// volumes that carry it out.
#pragma once

// Sets both the music and the effects volume to 1.0 (on) or 0.0 (off).
void applySoundSwitch(bool on);
// The switch used by the player: records the choice, saves it, applies it.
void setSoundSwitch(bool on);
