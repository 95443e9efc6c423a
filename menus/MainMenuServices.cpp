#include "menus/MainMenuServices.h"

#include "platform/Services.h"

void MainMenuServices::logEvent(const std::string& name) { tvo::platform::services().analytics->logEvent(name); }

bool MainMenuServices::offersFacebook() { return tvo::platform::services().android->offersFacebook(); }

void MainMenuServices::showMessage(const std::string& message, const std::string& title) {
    tvo::platform::services().messageBox->show(message, title);
}
