// SIGINT and SIGTERM ask the window to close, as its close button does.
//
// The handler only notes the signal; the frame loop sees it at its next frame and closes the usual
// way (the game's terminate hook, the settings written). A script runs frames without the loop:
// there the frame poller closes at the next frame in the same way and ends the program at once.
#pragma once

namespace tvo::desktop {

class QuitSignals {
public:
    // Installs the handlers (before SDL starts, so SDL keeps its own out of the way).
    static void install();
    // The signal that arrived (SIGINT or SIGTERM), 0 while none has.
    static int received();
    // Forgets a signal that arrived (for tests that raise one).
    static void clear();
};

}  // namespace tvo::desktop
