/*
 * Serves the values compiled into the program and lets three download and promotion addresses be
 * replaced at run time. Replacements pass through addressAllowed before they are stored, and the
 * getters fall back to the build value wherever the stored field is empty.
 */
#include "state/BuildSettings.h"

#include <cctype>
#include <string>

// Every value comes from the build (cmake/BuildSettings.cmake passes each as a definition).

namespace BuildSettings {

namespace {

AddressOverrides& overrides() {
    static AddressOverrides o;
    return o;
}

const char* orOverride(const std::string& replacement, const char* built) {
    // The pointer may lead into the stored replacement, so it must not be kept across a later
    // overrideAddresses call.
    return replacement.empty() ? built : replacement.c_str();
}

}  // namespace

const char* cloudBaseUrl() { return TORVALO_CLOUD_BASE_URL; }
const char* cloudApiKey() { return TORVALO_CLOUD_API_KEY; }
const char* cloudSecretKey() { return TORVALO_CLOUD_SECRET_KEY; }
const char* analyticsKey() { return TORVALO_ANALYTICS_KEY; }
const char* mailDomainSuffix() { return TORVALO_MAIL_DOMAIN_SUFFIX; }
const char* twitterUrl() { return TORVALO_TWITTER_URL; }
const char* instagramUrl() { return TORVALO_INSTAGRAM_URL; }
const char* storeUrl() { return TORVALO_STORE_URL; }
const char* carFrontRightBaseUrl() {
    return orOverride(overrides().carFrontRightBaseUrl, TORVALO_CAR_FRONT_RIGHT_BASE_URL);
}
const char* carRearBaseUrl() { return orOverride(overrides().carRearBaseUrl, TORVALO_CAR_REAR_BASE_URL); }
const char* promotionUrl() { return orOverride(overrides().promotionUrl, TORVALO_PROMOTION_URL); }
const char* promotionDefaultLink() { return TORVALO_PROMOTION_DEFAULT_LINK; }

void overrideAddresses(const AddressOverrides& replacements) {
    AddressOverrides kept = replacements;
    for (std::string* url : {&kept.carFrontRightBaseUrl, &kept.carRearBaseUrl, &kept.promotionUrl})
        if (!addressAllowed(*url)) url->clear();  // the build setting stays
    // Replaces the whole set, so a field left empty this time also removes an earlier replacement.
    overrides() = kept;
}

bool refusesClearHttp() { return TORVALO_REFUSE_CLEAR_HTTP != 0; }

bool addressAllowed(const std::string& url, bool refuseClearHttp) {
    if (!refuseClearHttp) return true;
    std::string lower;
    // Lower case is used for the comparisons alone, so "HTTP" and "LocalHost" are recognised too.
    for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.compare(0, 7, "http://") != 0) return true;
    // With no path the search yields npos; npos less 7 is still longer than the text, so substr
    // takes all that remains.
    std::string authority = lower.substr(7, lower.find_first_of("/?#", 7) - 7);
    const size_t at = authority.rfind('@');
    // The host follows the last "@": "localhost@box" must be judged as "box", not as loopback.
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority;
    if (!authority.empty() && authority[0] == '[') {
        // Keeps the brackets for the comparison with "[::1]". Without a closing one, npos + 1
        // wraps to 0 and the empty host is refused.
        host = authority.substr(0, authority.find(']') + 1);
    } else if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
    }
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal numbers.
    if (host.compare(0, 4, "127.") != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

}  // namespace BuildSettings
