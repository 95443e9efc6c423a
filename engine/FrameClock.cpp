#include "engine/FrameClock.h"

#include <cmath>

namespace tvo {

int FrameClock::advance(double elapsed) {
    if (elapsed > 0 && std::isfinite(elapsed)) m_pending += elapsed;
    const double step = double(kStep);
    // A frame measured a hair under one step (timer granularity) still counts as that step.
    int steps = int(std::floor(m_pending / step + 1e-6));
    if (steps > kMaxStepsPerFrame) {
        steps = kMaxStepsPerFrame;
        m_pending = 0;
        return steps;
    }
    m_pending = std::fmax(0.0, m_pending - steps * step);
    return steps;
}

}  // namespace tvo
