#include "SoundSynth.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace assetgen {

namespace {

constexpr int kRate = 22050;

// Small deterministic noise source, so every build makes the same bytes.
struct Noise {
    uint32_t state = 0x12345678;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2 - 1;
    }
};

double envelope(double t, double dur, double attack, double release) {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1;
    double r = release > 0 ? std::min(1.0, (dur - t) / release) : 1;
    return std::max(0.0, std::min(a, r));
}

// Engine note: a pulse-rich tone at a gliding frequency with some exhaust noise.
void engine(std::vector<double>& out, double dur, double from, double to, double peakAt, double attack,
            double release) {
    Noise n;
    double phase = 0, lowpass = 0;
    size_t count = size_t(dur * kRate);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double x = t / dur;
        // Rise to `peakAt`, then fall back (a car passing and settling, or revving away).
        double f = x < peakAt ? from + (to - from) * (x / peakAt) : to + (from - to) * ((x - peakAt) / (1 - peakAt));
        phase += f / kRate;
        double p = phase - std::floor(phase);
        double tone = (p < 0.3 ? 1.0 : -0.43) * 0.5 + std::sin(2 * M_PI * phase * 2) * 0.25;
        lowpass += (n.next() - lowpass) * 0.08;
        out.push_back((tone + lowpass * 0.6) * envelope(t, dur, attack, release) * 0.6);
    }
}

// Idle loop: a steady rumble whose frequency fits a whole number of cycles into the loop, so the
// end joins the start without a click.
void idle(std::vector<double>& out, double dur, double freq) {
    size_t count = size_t(dur * kRate);
    double cycles = std::round(freq * dur);
    double f = cycles / dur;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double ph = f * t;
        double p = ph - std::floor(ph);
        double wobble = 1 + 0.15 * std::sin(2 * M_PI * t * std::round(3 * dur) / dur);
        double v = ((p < 0.25 ? 1.0 : -0.33) * 0.45 + std::sin(2 * M_PI * ph * 0.5) * 0.3) * wobble;
        out.push_back(v * 0.5);
    }
}

// Air gun: a noise ratchet gated at `rate` hits per second, pitch gliding from `from` to `to`.
void airgun(std::vector<double>& out, double dur, double from, double to, double rate) {
    Noise n;
    double phase = 0, gate = 0;
    size_t count = size_t(dur * kRate);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double f = from + (to - from) * (t / dur);
        phase += f / kRate;
        gate += rate / kRate;
        double g = gate - std::floor(gate);
        double hit = std::exp(-g * 9);
        double tone = std::sin(2 * M_PI * phase) * 0.5 + n.next() * 0.5;
        out.push_back(tone * hit * envelope(t, dur, 0.005, 0.04) * 0.8);
    }
}

// Thunk: a low knock with a short noise burst (a wheel going on).
void thunk(std::vector<double>& out, double dur, double freq) {
    Noise n;
    size_t count = size_t(dur * kRate);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double v = std::sin(2 * M_PI * freq * t * (1 - 0.4 * t / dur)) * std::exp(-t * 14) +
                   n.next() * std::exp(-t * 60) * 0.5;
        out.push_back(v * 0.9);
    }
}

// Ding: two bell partials, then a clack of a nut tightening (the notification sound).
void ding(std::vector<double>& out, double dur, double freq) {
    Noise n;
    size_t count = size_t(dur * kRate);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double v = std::sin(2 * M_PI * freq * t) * std::exp(-t * 5) * 0.5 +
                   std::sin(2 * M_PI * freq * 2.76 * t) * std::exp(-t * 9) * 0.25;
        double t2 = t - 0.12;
        if (t2 > 0) v += std::sin(2 * M_PI * freq * 1.5 * t2) * std::exp(-t2 * 5) * 0.4;
        v += n.next() * std::exp(-t * 80) * 0.3;
        out.push_back(v * envelope(t, dur, 0.002, 0.05));
    }
}

// Menu loop: four bars of a plucked arpeggio over a bass line, exactly `dur` seconds long.
void music(std::vector<double>& out, double dur) {
    const double chords[4][3] = {
        {220.0, 277.18, 329.63}, {196.0, 246.94, 293.66}, {174.61, 220.0, 261.63}, {196.0, 246.94, 311.13}};
    size_t count = size_t(dur * kRate);
    double bar = dur / 4, step = bar / 8;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        int b = std::min(3, int(t / bar));
        double inBar = t - b * bar;
        int s = int(inBar / step);
        double ts = inBar - s * step;
        double note = chords[b][s % 3] * (s >= 4 ? 2 : 1);
        double pluck = std::sin(2 * M_PI * note * ts) * std::exp(-ts * 9) * 0.35;
        double bass = std::sin(2 * M_PI * chords[b][0] / 2 * t) * 0.25 * (0.6 + 0.4 * std::exp(-inBar * 3));
        double hat = (s % 2 == 1 && ts < 0.02) ? 0.08 * std::sin(t * 40000) : 0;
        out.push_back(pluck + bass + hat);
    }
}

void put16(std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}

}  // namespace

bool writeSound(const ManifestEntry& e, const std::string& path, std::string& error) {
    std::string synth = e.param("synth");
    double dur = e.paramFloat("dur", 1);
    std::vector<double> samples;
    if (synth == "engine")
        engine(samples, dur, e.paramFloat("from", 40), e.paramFloat("to", 120), e.paramFloat("peak", 0.5),
               e.paramFloat("attack", 0.2), e.paramFloat("release", 0.5));
    else if (synth == "idle")
        idle(samples, dur, e.paramFloat("freq", 38));
    else if (synth == "airgun")
        airgun(samples, dur, e.paramFloat("from", 300), e.paramFloat("to", 200), e.paramFloat("rate", 40));
    else if (synth == "thunk")
        thunk(samples, dur, e.paramFloat("freq", 90));
    else if (synth == "ding")
        ding(samples, dur, e.paramFloat("freq", 880));
    else if (synth == "music")
        music(samples, dur);
    else {
        error = "unknown synth \"" + synth + "\"";
        return false;
    }
    std::string data;
    data.reserve(samples.size() * 2);
    for (double v : samples) {
        double c = std::max(-1.0, std::min(1.0, v));
        put16(data, uint16_t(int16_t(std::lround(c * 32000))));
    }
    std::string wav = "RIFF";
    put32(wav, uint32_t(36 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kRate);
    put32(wav, kRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, uint32_t(data.size()));
    wav += data;
    std::ofstream f(path, std::ios::binary);
    f << wav;
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetgen
