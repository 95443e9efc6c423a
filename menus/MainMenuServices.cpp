#include "menus/MainMenuServices.h"

#include "cloud/CloudRefusalNotice.h"
#include "engine/Log.h"
#include "platform/Services.h"

void MainMenuServices::logEvent(const std::string& name) { tvo::platform::services().analytics->logEvent(name); }

bool MainMenuServices::offersFacebook() { return tvo::platform::services().android->offersFacebook(); }

void MainMenuServices::showMessage(const std::string& message, const std::string& title) {
    // The completion of a call refused for an ended sign-in or the device's clock: the player is told
    // that instead (cloud/CloudRefusalNotice.h).
    if (tvo::cloud::CloudRefusalNotice::muting()) {
        tvo::log("HUB: message \"%s\" not shown: the player is told why the call was refused", title.c_str());
        return;
    }
    tvo::platform::services().messageBox->show(message, title);
}
