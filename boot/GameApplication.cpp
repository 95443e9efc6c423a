/*
 * Registers the scene factories before constructing the AppDelegate, which the caller then owns.
 */
#include "boot/GameApplication.h"

#include "app/AppDelegate.h"
#include "boot/GameScenes.h"

std::unique_ptr<tvo::Application> createGameApplication() {
    registerGameScenes();
    return std::make_unique<AppDelegate>();
}
