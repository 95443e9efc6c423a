/*
 * Turns the argument strings into an Options value in one pass from left to right, then checks the
 * combinations that need the whole line. The first problem ends parsing with false and a message
 * in `error`. The two number parsers accept a text only as a whole and write their outputs only on
 * success.
 */
#include "desktop/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tvo::desktop {

namespace {

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // "2.5" passes; "2.5s" fails because parsing stops at the s, "1e999" because errno reports the
    // overflow, and "inf" or "nan" at isfinite. errno is cleared first because strtod does not
    // reset it on success.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

bool parseWindowSize(const std::string& text, int& w, int& h) {
    char* end = nullptr;
    long pw = std::strtol(text.c_str(), &end, 10);
    // For "1136x640" the first number must stop exactly at the x, and the second starts right
    // after it.
    if (end == text.c_str() || *end != 'x') return false;
    const char* second = end + 1;
    long ph = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    // Checked while still long, before the casts to int; strtol clamps an overflowing number to
    // the limits of long, so it is refused here too.
    if (pw < 16 || ph < 16 || pw > 8192 || ph > 8192) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: torvalo [--offscreen] [--screenshot FILE [--at SECONDS]] [--script FILE]\n"
           "               [--data-dir DIR] [--assets DIR] [--window WIDTHxHEIGHT] [--engine-demo] [--no-push]\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value so the loop does not read it as an option. Empty values are
        // refused, so an empty file name later reliably means that the option was not given. The
        // next argument is taken as it is, even when it begins with dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--offscreen") {
            out.offscreen = true;
        } else if (a == "--engine-demo") {
            out.engineDemo = true;
        } else if (a == "--no-push") {
            out.push = false;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshotFile)) return false;
        } else if (a == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(out.assetsDir)) return false;
        } else if (a == "--at") {
            std::string text;
            if (!value(text)) return false;
            if (!parseSeconds(text, out.atSeconds)) {
                error = "--at needs a number of seconds, not '" + text + "'";
                return false;
            }
            // Needs its own flag because 0 is both the default and a valid time.
            out.atGiven = true;
        } else if (a == "--window") {
            std::string text;
            if (!value(text)) return false;
            if (!parseWindowSize(text, out.windowWidth, out.windowHeight)) {
                error = "--window needs WIDTHxHEIGHT (16..8192), not '" + text + "'";
                return false;
            }
        } else {
            error = "unknown argument '" + a + "'";
            return false;
        }
    }
    // Done after the loop so that the options may come in any order.
    if (out.offscreen && out.screenshotFile.empty() && out.scriptFile.empty()) {
        error = "--offscreen needs --screenshot or --script (nobody would see the window)";
        return false;
    }
    if (out.atGiven && out.screenshotFile.empty()) {
        error = "--at needs --screenshot";
        return false;
    }
    return true;
}

}  // namespace tvo::desktop
