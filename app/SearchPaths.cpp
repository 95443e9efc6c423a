/*
 * Holds the folder list in one table, built at the first call and shared by reference afterwards.
 */
#include "app/SearchPaths.h"

const std::vector<std::string>& gameSearchPaths() {
    // Order matters: a picture found in both "iphone5" and "Garage" is taken from "iphone5".
    static const std::vector<std::string> paths = {
        "iphone5",
        "Garage",
        "Garage/1",
        "Garage/2",
        "Garage/3",
        "Garage/9",
        "Garage/11",
        "iPhone Resources",
        "iPhone Resources/Cars",
        "iPhone Resources/InGame",
        "iPhone Resources/Summary",
        "iPhone Resources/Summary/iphoneSingleSummary.xaml_Bitmaps",
        "iPhone Resources/Tutorial",
        "MatchScreen",
        "NewUI",
        "Records",
        "Settings",
        "Single Player",
        "Sounds",
        "Summary",
        "fonts",
        "obstacle",
    };
    return paths;
}
