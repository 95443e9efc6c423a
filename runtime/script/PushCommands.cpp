/*
 * Adds the "push" command, which drives the installed push device and banner list from a script.
 * Its fetch form completes one fetch on the device, hands the arrived messages to the banners and
 * prints what that added. The other forms print the shown banners or open one by its position.
 * Results go to the runner's output, and a failure sets the error text and returns false.
 */
#include "runtime/script/PushCommands.h"

#include <cstdlib>
#include <ostream>

#include "platform/Services.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/ScriptRunner.h"

namespace tvo::runtime {

namespace {

using platform::PushBanners;

void printBanner(std::ostream& out, const char* what, const PushBanners::Banner& b) {
    out << "push: " << what << " \"" << b.alert << "\" game_id=" << b.gameId << "\n";
}

// Accepts only a whole text that reads as a number above zero, so "0" and "5x" are refused.
// `value` is overwritten even on failure.
bool parseCount(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && value > 0;
}

}  // namespace

void registerPushCommands(ScriptRunner& runner) {
    runner.registerCommand("push", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        platform::PushDevice& device = *platform::services().pushDevice;
        PushBanners& banners = *platform::services().pushBanners;
        const char* usage = "usage: push fetch [SECONDS] | push banners | push open [N]";
        if (a.empty()) return (e = usage, false);
        // Done before any subcommand acts, so banners held while the app was in the background are
        // already in the list that is printed, counted or opened below.
        if (!r.host().isInBackground()) banners.showHeld();
        if (a[0] == "fetch") {
            double seconds = 10;
            if (a.size() > 2 || (a.size() == 2 && !parseCount(a[1], seconds))) return (e = usage, false);
            // A script asks when it wants the answer: the service answers at once.
            const int wait = device.waitSeconds();
            device.setWaitSeconds(0);
            const bool fetched = device.completeOneFetch(seconds);
            // Put back before the result is checked, so a failed fetch leaves the device's own
            // wait unchanged too.
            device.setWaitSeconds(wait);
            if (!fetched) return (e = "the push service gave no messages answer", false);
            // Both counts are taken before the messages are handed over, so only what this fetch
            // added is reported.
            const size_t before = banners.shown().size();
            const size_t heldBefore = banners.heldCount();
            banners.receive(device.takeArrived(), r.host().isInBackground());
            for (size_t i = before; i < banners.shown().size(); ++i) printBanner(r.out(), "banner", banners.shown()[i]);
            if (banners.heldCount() > heldBefore)
                r.out() << "push: " << banners.heldCount() - heldBefore << " held until the app comes back\n";
            return true;
        }
        if (a[0] == "banners") {
            if (a.size() != 1) return (e = usage, false);
            for (const PushBanners::Banner& b : banners.shown()) printBanner(r.out(), "banner", b);
            return true;
        }
        if (a[0] == "open") {
            double n = double(banners.shown().size());
            if (a.size() > 2 || (a.size() == 2 && !parseCount(a[1], n))) return (e = usage, false);
            if (banners.shown().empty()) return (e = "no banner is shown", false);
            const size_t index = size_t(n) - 1;
            // The first test refuses fractions such as 1.5. The default N passes both tests
            // because the list is not empty here, so a[1] is read only when it was given.
            if (n != double(size_t(n)) || index >= banners.shown().size())
                return (e = "there is no banner " + a[1], false);
            return banners.open(index);
        }
        return (e = usage, false);
    });
}

}  // namespace tvo::runtime
