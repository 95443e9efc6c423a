// The real service on an ephemeral loopback port and the cloud client in front of it, for the
// device side of push messages: players, a match between two of them, a message sent by one.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "cloud/CloudTestSupport.h"
#include "cloud/PushNotificationService.h"
#include "cloud/ServiceProcess.h"
#include "cloud/StorageService.h"
#include "cloud/UserService.h"
#include "online/MatchDocument.h"
#include "online/genRandomID.h"

namespace pushtest {

inline const char* kSound = "Push-Notification-Lug-Nut-Tighten.wav";

class PushService {
public:
    PushService() {
        if (!ServiceProcess::available()) return;
        m_service = std::make_unique<ServiceProcess>();
    }
    bool up() const { return m_service && !m_service->url().empty(); }
    std::string url() const { return m_service ? m_service->url() : ""; }
    std::string log() const { return m_service ? m_service->log() : ""; }

private:
    std::unique_ptr<ServiceProcess> m_service;
};

// Calls made through the game's cloud client; `run` steps frames of `client` until the completion.
struct Players {
    cloudtest::ClientRuntime& client;

    long createUser(const std::string& name) {
        return client
            .run([&](tvo::cloud::Completion done) {
                tvo::cloud::UserService::getInstance()->CreateUser(name, "pw-1234", name + "@players.test", nullptr,
                                                                   done);
            })
            .statusCode;
    }
    long signIn(const std::string& name) {
        return client
            .run([&](tvo::cloud::Completion done) {
                tvo::cloud::UserService::getInstance()->Authenticate(name, "pw-1234", nullptr, done);
            })
            .statusCode;
    }
    // The signed-in player registers the device's id for itself, as the game does after a sign-in.
    long registerDevice(const std::string& token, const std::string& user) {
        return client
            .run([&](tvo::cloud::Completion done) {
                tvo::cloud::PushNotificationService::getInstance()->registerDeviceToken(token, user, "Android", nullptr,
                                                                                        done);
            })
            .statusCode;
    }
    // A new match of `creator` (signed in) against `opponent`, in both collections; its id.
    std::string newMatch(const std::string& creator, const std::string& opponent) {
        const std::string gameId = genRandomID();
        const std::string json = MatchDocument::create(gameId, creator, opponent, 2, 1);
        for (const std::string& owner : {creator, opponent}) {
            long status = client
                              .run([&](tvo::cloud::Completion done) {
                                  tvo::cloud::StorageService::getInstance()->InsertJsonDocument("VUZORU",
                                                                                                "games_" + owner, json,
                                                                                                nullptr, done);
                              })
                              .statusCode;
            EXPECT_EQ(status, 200);
        }
        return gameId;
    }
    long send(const std::string& to, const std::string& alert, const std::string& gameId) {
        const std::map<std::string, std::string> payload = {
            {"alert", alert}, {"sound", kSound}, {"badge", "2"}, {"game_id", gameId}};
        return client
            .run([&](tvo::cloud::Completion done) {
                tvo::cloud::PushNotificationService::getInstance()->sendPushMessageToUser(to, payload, nullptr, done);
            })
            .statusCode;
    }
};

}  // namespace pushtest
