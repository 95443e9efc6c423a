// Short synthesised effects and a menu loop, written as 16-bit PCM mono WAV data (also under
// ".mp3" names: the audio layer detects the format from the bytes).
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

// params: synth (engine, idle, airgun, thunk, ding, music), dur (seconds) and per-synth values.
bool writeSound(const ManifestEntry& e, const std::string& path, std::string& error);

}  // namespace assetgen
