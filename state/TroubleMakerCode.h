// The trouble maker one player sets for the other in an online match, as stored in the match
// document ("0" to "3").
#pragma once

enum TroubleMakerCode : int {
    kTroubleMakerNone = 0,
    kTroubleMakerBrakeDust = 1,
    kTroubleMakerJackDrop = 2,
    kTroubleMakerTearOff = 3,
};
