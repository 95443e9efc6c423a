// Registers the factory of every scene of the game with the scene registry.
#pragma once

// The logo, splash and loading scenes, the hub (code 1), the pit stop (code 2) and the tutorial
// (code 3). Registering again replaces the factories with the same ones.
void registerGameScenes();
