// Values fixed at build time (cmake/BuildSettings.cmake). Keys are secrets: pass them to the
// services that need them, never to a log.
#pragma once

#include <string>

namespace BuildSettings {

const char* cloudBaseUrl();
const char* cloudApiKey();       // 64 hexadecimal characters
const char* cloudSecretKey();    // 64 hexadecimal characters
const char* analyticsKey();      // 20 characters
const char* mailDomainSuffix();  // "@" followed by a domain name
const char* twitterUrl();
const char* instagramUrl();
const char* storeUrl();
const char* carFrontRightBaseUrl();  // followed by "FrontRightCar%d.png"
const char* carRearBaseUrl();        // followed by "RearRightCar%d.png" / "RearLeftCar%d.png"
const char* promotionUrl();
const char* promotionDefaultLink();  // default of "SAV_URL_LOGO"

// Replacements of the download and promotion addresses at run time, for a test that serves them
// from a server of its own; an empty field keeps the build setting. The build settings stay the
// defaults: nothing but a test sets these.
struct AddressOverrides {
    std::string carFrontRightBaseUrl;
    std::string carRearBaseUrl;
    std::string promotionUrl;
};
void overrideAddresses(const AddressOverrides& replacements);

// True in a release build: service and download addresses given at run time must not be http:// to a
// host off loopback (the build settings themselves are checked when the build is configured).
bool refusesClearHttp();
// Whether `url` may be used as a service or download address: anything but http:// off loopback
// (127.x.x.x, localhost, [::1]) when `refuseClearHttp`, anything at all otherwise.
bool addressAllowed(const std::string& url, bool refuseClearHttp = refusesClearHttp());

}  // namespace BuildSettings
