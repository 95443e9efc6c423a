/*
 * Turns a failed cloud call, or a form that is not ready to send, into words for the player.
 * forFailure sorts the response with problemOf, then builds the text from fixed sentences, a wait
 * given by waitText, or the service's own refusal once plainRefusal has accepted it. formProblem
 * works without the service and returns the first trouble it meets, so the order of its tests
 * decides which message shows. Nothing here keeps state between calls.
 */
#include "social/AccountProblemText.h"

#include <cctype>
#include <cstdlib>

#include "cloud/CloudProblem.h"

namespace AccountProblemText {

namespace {

bool equalsNoCase(const std::string& a, const char* b) {
    // The index outlives the loop because the final test needs it: both texts must end together.
    // Against "none", "non" stops at 3 with the "e" left over and "nonet" stops at 4 with its "t"
    // left over, so neither matches.
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The service's own refusal text, shown only when it is short plain text.
std::string plainRefusal(const std::string& error) {
    // Length is counted in bytes: 80 pass, 81 give an empty result, which callers take as the cue
    // for their own wording.
    if (error.empty() || error.size() > 80) return {};
    // Reading the bytes as unsigned matters: where char is signed, bytes from 0x80 up would be
    // negative, fall below 0x20 and reject all UTF-8 text.
    for (unsigned char c : error)
        if (c < 0x20 || c == 0x7f) return {};
    return error;
}

std::string inputRefusal(const std::string& error) {
    // The known refusals are matched exactly, so a change in the service's spelling falls through
    // to the general sentence at the end.
    if (error == "invalid name")
        return "That user name cannot be used. Use 1 to 10 characters, no space at either end, and not \"none\".";
    if (error == "invalid password") return "Please enter a password.";
    if (error == "invalid e-mail") return "That user name cannot be used.";
    const std::string said = plainRefusal(error);
    return said.empty() ? "The service refused what was entered." : "The service refused it: " + said + ".";
}

}  // namespace

std::string waitText(long seconds) {
    // Zero and negative waits become 1, so a rate limit without a stated delay still reads "in 1
    // second".
    if (seconds < 1) seconds = 1;
    if (seconds < 120) return "in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    // Rounds up so the player is not sent back too early: 120 gives 2 minutes, 121 gives 3.
    // Shorter waits were told in seconds, so the count is at least 2 and the plural fits.
    const long minutes = (seconds + 59) / 60;
    return "in " + std::to_string(minutes) + " minutes";
}

Shown signInEnded() { return {"Your sign-in has ended. Please sign in again.", "Signed Out"}; }

Shown forFailure(const tvo::cloud::CloudResponse& r, const std::string& title) {
    using tvo::cloud::CloudProblem;
    // Network, clock and session troubles bring titles of their own; the other cases use the
    // caller's title.
    switch (tvo::cloud::problemOf(r)) {
        case CloudProblem::Unreachable:
            return {"The game service cannot be reached. Check your Internet connection and try again.",
                    "Network Error"};
        case CloudProblem::TimedOut:
            return {"The game service did not answer in time. Please try again in a moment.", "Network Error"};
        case CloudProblem::ClockSkew: {
            const long long off = std::llabs(r.clockOffsetSeconds);
            // An offset under a minute is left out of the text. From there it is rounded to the
            // nearest minute: 149 seconds gives 2, 150 gives 3. The sign was dropped above, so
            // fast and slow clocks read alike.
            std::string by = off >= 60 ? " (about " + std::to_string((off + 30) / 60) + " minutes off)" : "";
            return {"Your device's clock is wrong" + by + ". Set the date and time, then try again.",
                    "Check Your Clock"};
        }
        case CloudProblem::SessionEnded: return signInEnded();
        case CloudProblem::RateLimited:
            return {"Too many attempts. Please try again " + waitText(r.retryAfterSeconds) + ".", title};
        case CloudProblem::InvalidInput: return {inputRefusal(r.error), title};
        case CloudProblem::NameTaken: return {"Username Already Taken!", title};
        case CloudProblem::ServiceError:
            // A positive retry delay is what separates a busy service, worth a timed retry, from a
            // fault with no known end.
            if (r.retryAfterSeconds > 0)
                return {"The game service is busy. Please try again " + waitText(r.retryAfterSeconds) + ".", title};
            return {"The game service has a problem right now. Please try again later.", title};
        // These leave the switch for the general refusal below, so even a response with no
        // recognised problem gets a message.
        case CloudProblem::Refused:
        case CloudProblem::None: break;
    }
    const std::string said = plainRefusal(r.error);
    return {said.empty() ? "The game service refused the request." : "The game service refused it: " + said + ".",
            title};
}

std::string formProblem(const std::string& name, const std::string& password, bool forCreation) {
    // The empty tests must stay first: front() and back() further down are undefined on an empty
    // string.
    if (name.empty()) return "Please enter a user name.";
    if (password.empty()) return "Please enter a password.";
    if (!forCreation) return {};
    if (name.front() == ' ' || name.back() == ' ')
        return "A user name cannot begin or end with a space (names are cut to 10 characters).";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "A user name cannot hold control characters.";
    // Compared without regard to case, so "None" and "NONE" are turned down as well.
    if (equalsNoCase(name, "none")) return "The name \"none\" cannot be used.";
    return {};
}

}  // namespace AccountProblemText
