// One online match seen from the local player's side, built from its match document by
// MatchDocument::toGameProperties.
#pragma once

#include <string>
#include <vector>

struct GameProperties {
    std::string gameId;
    std::string oppName;     // the other player's user name
    std::string turnCount;   // "game_turn_count" of an active match; "1" for a completed one
    std::string resultText;  // completed match: "You Won" or "You Lost"; otherwise empty
    int myTroubleMaker = 0;  // TroubleMakerCode the local player meets
    int myTroubleMakerRound = 0;
    int oppTroubleMaker = 0;  // TroubleMakerCode the other player meets
    int oppTroubleMakerRound = 0;
    // The three stored round totals as stored, then the average ("%f"): four entries.
    std::vector<std::string> myScores;
    std::vector<std::string> oppScores;
    // The three rounds' loose-nut counts as stored.
    std::vector<std::string> myLooseNuts;
    std::vector<std::string> oppLooseNuts;
    // The three rounds' detail strings as stored ("reaction;left;right;tires;jack;fuel").
    std::vector<std::string> myDetails;
    std::vector<std::string> oppDetails;
};
