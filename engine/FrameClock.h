// Turns the measured time between a front end's frames into whole simulation steps of 1/60 s, so a
// played session advances the game exactly as the driver does. Time below one step waits in the
// accumulator for the next frame; a stall longer than kMaxStepsPerFrame steps is dropped rather
// than caught up, so the game slows down instead of jumping ahead.
#pragma once

namespace tvo {

class FrameClock {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kMaxStepsPerFrame = 4;

    // Adds `elapsed` seconds of real time; returns the whole steps to run now (0..kMaxStepsPerFrame).
    int advance(double elapsed);
    // The time waiting for the next step, in seconds (below one step).
    double pending() const { return m_pending; }
    void reset() { m_pending = 0; }

private:
    double m_pending = 0;
};

}  // namespace tvo
