// The game's answer to the engine's life-cycle calls: start-up, background, foreground, closing.
#pragma once

#include <string>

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
    // Restarts the frame loop and resumes the music that was audible when the app left; opening
    // from a push notification brings a fresh hub back, once per notification.
    void applicationWillEnterForeground() override;
    // Writes the save file, but only once this run has read the saved progress: before that the
    // shared state holds fresh values, and writing them would replace the player's save.
    void applicationWillTerminate() override;
    // "Torvalo", or "Torvalo — <name>" while a player is signed in.
    std::string windowTitle() const override;
    // The hardware back key: no scene of the game takes it.
    void applicationBackKeyPressed() {}

private:
    // The hub in place of whatever runs, as opening a notification asks.
    void restartMainMenuFromPush();

    // A notification keeps "from_push_notification" set until a match list has loaded (with
    // nobody signed in that may be never), but it brings the hub back only once: the game id of
    // the notification that did, until the setting is seen cleared.
    bool m_pushRestartDone = false;
    std::string m_pushRestartGameId;
};
