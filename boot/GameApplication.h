// How every front end creates the game: the scene factories registered, then the application
// object the engine's life-cycle calls go to.
#pragma once

#include <memory>

#include "engine/Application.h"

// The game's application object, its scenes registered. The caller runs its life cycle
// (applicationDidFinishLaunching first) and keeps it for the length of the run.
[[nodiscard]] std::unique_ptr<tvo::Application> createGameApplication();
