// The game's answer to the engine's life-cycle calls: start-up, background, foreground, closing.
#pragma once

#include "engine/Application.h"

class AppDelegate : public tvo::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    // Start-up sequence: design resolution and content scale, search paths, the two
    // settings reset at every start, frame interval, the logo scene, analytics.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and pauses the music.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and the music; opening from a push notification brings the hub back.
    void applicationWillEnterForeground() override;
    // Writes the save file, but only once this run has read the saved progress: before that the
    // shared state holds fresh values, and writing them would replace the player's save.
    void applicationWillTerminate() override;
    // The hardware back key: no scene of the game takes it.
    void applicationBackKeyPressed() {}
};
