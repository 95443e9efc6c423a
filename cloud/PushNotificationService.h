// Push messages: register a device under a user and send a payload to every device of a user. A device
// (such as the desktop front end) gets its token here; it fetches and acknowledges its messages over a
// connection of its own, never through this queue, because a long poll would hold up every other call.
#pragma once

#include <map>
#include <string>

#include "cloud/CloudAPI.h"

namespace tvo::cloud {

class PushNotificationService {
public:
    static PushNotificationService* getInstance();
    void registerDeviceToken(const std::string& deviceToken, const std::string& userName, const std::string& deviceType,
                             tvo::Ref* target, Completion done);
    void sendPushMessageToUser(const std::string& userName, const std::map<std::string, std::string>& payload,
                               tvo::Ref* target, Completion done);
    // Sign-out: the device stops receiving the signed-in account's messages (200; 404 for a device the
    // service does not know). Made while the session is still held.
    void unlinkDevice(const std::string& deviceToken, tvo::Ref* target, Completion done);
    // Device side: a fresh device token in `deviceToken`.
    void newDeviceToken(tvo::Ref* target, Completion done);
};

}  // namespace tvo::cloud
