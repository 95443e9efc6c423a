// Next-scene codes written into ZUV_SharedClass::nNextScene before replacing the
// running scene with the loading scene.
#pragma once

enum eiNextScene {
    kNextSceneMainMenu = 1,  // the main menu hub
    kNextScenePitStop = 2,   // a normal pit stop (single-player or an online round)
    kNextSceneTutorial = 3,  // the tutorial
};
