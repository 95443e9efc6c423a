#include "state/BuildSettings.h"

#include <string>

// Every value comes from the build (cmake/BuildSettings.cmake passes each as a definition).

namespace BuildSettings {

namespace {

AddressOverrides& overrides() {
    static AddressOverrides o;
    return o;
}

const char* orOverride(const std::string& replacement, const char* built) {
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

void overrideAddresses(const AddressOverrides& replacements) { overrides() = replacements; }

}  // namespace BuildSettings
