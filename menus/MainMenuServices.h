// The outside services the hub reaches (analytics, message boxes), in one place.
#pragma once

#include <string>

class MainMenuServices {
public:
    static void logEvent(const std::string& name);
    static void showMessage(const std::string& message, const std::string& title);
    // False on a device without Facebook (the desktop window, the web page).
    static bool offersFacebook();
};
