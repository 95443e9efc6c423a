// Waiting for the network with the thread held, as the driver and the bots do between frames.
// A browser page cannot: its answers arrive only after the frame returns to the page, so there a
// blocking wait would hold the page until its deadline and still see no answer. Those waits check
// kCanBlockForNetwork and give up (or poll once) instead.
#pragma once

#include <chrono>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace tvo::runtime {

#ifdef __EMSCRIPTEN__
inline constexpr bool kCanBlockForNetwork = false;
#else
inline constexpr bool kCanBlockForNetwork = true;
#endif

// Gives the network a moment: sleeps where the thread may block, returns at once elsewhere.
inline void pauseForNetwork(std::chrono::milliseconds pause) {
#ifdef __EMSCRIPTEN__
    (void)pause;
#else
    std::this_thread::sleep_for(pause);
#endif
}

}  // namespace tvo::runtime
