// Writes a short PCM WAV tone: the test sounds are real files in the format the pack uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Builds a 440 Hz sine as 16-bit mono samples in memory, writes a 44-byte header and then the
// samples, and returns the stream's state, which is false when the file could not be opened.
// Integers go out in host byte order, so this relies on a little-endian machine.
inline bool writeToneWav(const std::string& path, double seconds, int rate = 22050) {
    const int frames = int(seconds * rate);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[size_t(i)] = int16_t(8000 * std::sin(i * 2 * M_PI * 440.0 / rate));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    uint32_t dataBytes = uint32_t(frames * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: one second at 22050 has 44100 data bytes,
    // giving 44136.
    u32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, uint32_t(rate));
    u32(o, uint32_t(rate * 2));
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, dataBytes);
    o.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return bool(o);
}
