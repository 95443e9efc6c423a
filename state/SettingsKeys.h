// Every key of the user settings store, in one place.
//
// Keys containing "%d" are formats: the number is written in decimal without padding
// (use settingsKey() below). Defaults are those the readers pass.
#pragma once

#include <cstdio>
#include <string>

namespace SettingsKeys {

// Round results and round state.
inline constexpr const char* kMultiplayerMode = "multiplayer_mode";              // bool, false
inline constexpr const char* kMultiplayerScoreboard = "multiplayer_scoreboard";  // bool, false
inline constexpr const char* kReactionTime = "reaction_time";                    // float, 0.0
inline constexpr const char* kTimeRightSide = "time_right_side";                 // float, 0.0
inline constexpr const char* kTimeLeftSide = "time_left_side";                   // float, 0.0
inline constexpr const char* kTimeTires = "time_tires";                          // float, 0.0
inline constexpr const char* kTimeJack = "time_jack";                            // float, 0.0
inline constexpr const char* kTimeFuel = "time_fuel";                            // float, 0.0
inline constexpr const char* kTotalTime = "total_time";                          // float, 0.0
inline constexpr const char* kLooseNugNuts = "loose_nug_nuts";                   // int, 0
inline constexpr const char* kPistopMade = "pistop_made";                        // int, 0
inline constexpr const char* kFastestPitstop = "fastest_pitstop";                // float
inline constexpr float kFastestPitstopDefaultAtPitStop = 10000.0f;
inline constexpr float kFastestPitstopDefaultInRecords = 0.0f;

// Match on screen.
inline constexpr const char* kCurrGameId = "curr_game_id";  // string, ""
inline constexpr const char* kOppName = "opp_name";         // string
inline constexpr const char* kOppNameDefault = "Opp";
inline constexpr const char* kGameTurnCount = "game_turn_count";  // string, "1"
inline constexpr const char* kGameTurnCountDefault = "1";
inline constexpr const char* kOppReactionTime = "opp_reaction_time";     // float, 0.0
inline constexpr const char* kOppTimeLeftSide = "opp_time_left_side";    // float, 0.0
inline constexpr const char* kOppTimeRightSide = "opp_time_right_side";  // float, 0.0
inline constexpr const char* kOppTimeTires = "opp_time_tires";           // float, 0.0
inline constexpr const char* kOppTimeJack = "opp_time_jack";             // float, 0.0
inline constexpr const char* kOppTimeFuel = "opp_time_fuel";             // float, 0.0
inline constexpr const char* kOppTotalTime = "opp_total_time";           // float, 0.0
inline constexpr const char* kOppLooseNugNuts = "opp_loose_nug_nuts";    // int, 0
inline constexpr const char* kUserScoreFmt = "user_score_%d";            // float, 0.0 (round 1..3)
inline constexpr const char* kOppScoreFmt = "opp_score_%d";              // float, 0.0
inline constexpr const char* kUserLooseNutsFmt = "user_loose_nuts_%d";   // int, 0
inline constexpr const char* kOppLooseNutsFmt = "opp_loose_nuts_%d";     // int, 0
inline constexpr const char* kMatchesWon = "matches_won";                // int, 0
inline constexpr const char* kAllMatches = "all_matches";                // int, 0
inline constexpr const char* kNoUserGames = "no_user_games";             // bool (written only)
inline constexpr const char* kWinStreak = "win_streak";                  // int, 0
inline constexpr const char* kBestMatchAvg = "best_match_avg";           // float
inline constexpr float kBestMatchAvgDefaultAtHub = 10000.0f;
inline constexpr float kBestMatchAvgDefaultInRecords = 0.0f;
inline constexpr const char* kFromPushNotification = "from_push_notification";  // bool, false
inline constexpr const char* kPushGameId = "push_game_id";                      // string, "123"
inline constexpr const char* kPushGameIdDefault = "123";
inline constexpr const char* kRegId = "reg_id";  // string, ""

// Account.
inline constexpr const char* kUserName = "user_name";  // string, "none" = nobody signed in
inline constexpr const char* kUserNameNone = "none";
inline constexpr const char* kUserPassword = "user_password";   // string, "" (holds the e-mail address)
inline constexpr const char* kSavUserLogin = "sav_user_login";  // bool, false
inline constexpr const char* kSavFbLogin = "sav_fb_login";      // bool, false

// Hub, art and records cache.
inline constexpr const char* kGameLaunched = "game_launched";  // bool, false
inline constexpr const char* kSavUrlLogo = "SAV_URL_LOGO";     // string, build setting
inline constexpr const char* kSavPathLogo = "SAV_PATH_LOGO";   // string, "logo.png"
inline constexpr const char* kSavPathLogoDefault = "logo.png";
inline constexpr const char* kFrontRightCarFmt = "FrontRightCar%d";         // string
inline constexpr const char* kRearRightCarFmt = "RearRightCar%d";           // string
inline constexpr const char* kRearLeftCarFmt = "RearLeftCar%d";             // string
inline constexpr const char* kFrontRightCarDefault = "FrontRightCar0.png";  // as the car layer reads it
inline constexpr const char* kRearRightCarDefault = "RearRightCar0.png";
inline constexpr const char* kRearLeftCarDefault = "RearLeftCar0.png";
inline constexpr const char* kCarArtDefaultInGarage = "none";                            // as the garage reads it
inline constexpr const char* kSavFastestPitstopFmt = "sav_fastest_pitstop_%d";           // float, 0.0 (rank from 1)
inline constexpr const char* kSavBestMatchAvgFmt = "sav_best_match_avg_%d";              // float, 0.0
inline constexpr const char* kSavMatchesWonFmt = "sav_matches_won_%d";                   // int, 0
inline constexpr const char* kSavNameFastestPitstopFmt = "sav_name_fastest_pitstop_%d";  // string, ""
inline constexpr const char* kSavNameBestMatchAvgFmt = "sav_name_best_match_avg_%d";     // string, ""
inline constexpr const char* kSavNameMatchesWonFmt = "sav_name_matches_won_%d";          // string, ""

// A numbered key: the format with its "%d" replaced by n.
// A finished online round the service has not confirmed yet (online/PendingRound) and the ids of
// completed matches already counted into "win_streak" (online/CountedMatches).
inline constexpr const char* kPendingRound = "pending_round";      // string, ""
inline constexpr const char* kCountedMatches = "counted_matches";  // string, ""

inline std::string settingsKey(const char* format, int n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

}  // namespace SettingsKeys
