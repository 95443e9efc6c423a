/*
 * Turns each push operation into one call on the shared CloudRequestQueue, with the outcome going
 * to the caller's completion. Registering, unlinking and sending carry the session token; asking
 * for a new device token does not. That last call also installs a hook that moves the token from
 * the parsed extras into the response before the completion sees it.
 */
#include "cloud/PushNotificationService.h"

#include <cJSON.h>

#include "cloud/CloudRequestQueue.h"

namespace tvo::cloud {

using Type = tvo::HttpRequest::Type;

PushNotificationService* PushNotificationService::getInstance() {
    static PushNotificationService instance;
    return &instance;
}

void PushNotificationService::registerDeviceToken(const std::string& deviceToken, const std::string& userName,
                                                  const std::string& deviceType, tvo::Ref* target, Completion done) {
    CloudRequestQueue::getInstance()->submit(CloudRequestQueue::makeCall(
        Type::POST, "/v1/push/devices",
        CloudRequestQueue::jsonText({{"token", deviceToken}, {"user", userName}, {"type", deviceType}}), true, target,
        std::move(done)));
}

void PushNotificationService::unlinkDevice(const std::string& deviceToken, tvo::Ref* target, Completion done) {
    // The device token is a path segment here, so characters such as "/" must be encoded to keep
    // it in one piece.
    CloudRequestQueue::getInstance()->submit(CloudRequestQueue::makeCall(
        Type::DELETE, "/v1/push/devices/" + CloudRequestQueue::encode(deviceToken), "", true, target, std::move(done)));
}

void PushNotificationService::sendPushMessageToUser(const std::string& userName,
                                                    const std::map<std::string, std::string>& payload, tvo::Ref* target,
                                                    Completion done) {
    cJSON* body = cJSON_CreateObject();
    cJSON_AddStringToObject(body, "user", userName.c_str());
    cJSON* members = cJSON_AddObjectToObject(body, "payload");
    // A std::map iterates in key order, so the members go out sorted by key, not in the order they
    // were added.
    for (const auto& [key, value] : payload) cJSON_AddStringToObject(members, key.c_str(), value.c_str());
    char* printed = cJSON_PrintUnformatted(body);
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    // members belongs to body, so this one delete frees both.
    cJSON_Delete(body);
    CloudRequestQueue::getInstance()->submit(
        CloudRequestQueue::makeCall(Type::POST, "/v1/push/messages", text, true, target, std::move(done)));
}

void PushNotificationService::newDeviceToken(tvo::Ref* target, Completion done) {
    // Sent without a session, so a device can get its token before anyone has signed in.
    auto call = CloudRequestQueue::makeCall(Type::POST, "/v1/push/registrations", "", false, target, std::move(done));
    // Set before submit, since the call may be sent as soon as the queue has it.
    call->before = [](CloudResponse& response, const CloudAnswerExtras& extras) {
        // With any other status deviceToken stays empty, which tells the completion that no token
        // was issued.
        if (response.statusCode == 200) response.deviceToken = extras.token;
    };
    CloudRequestQueue::getInstance()->submit(call);
}

}  // namespace tvo::cloud
