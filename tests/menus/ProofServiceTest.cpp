// The client's proof calls against a scripted service (the service's side of proofs lands apart):
// what goes up, and what the game reads from the answers.
#include <gtest/gtest.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cJSON.h>

#include <mutex>
#include <string>

#include <vector>

#include "HubFixture.h"
#include "cloud/CloudTestSupport.h"
#include "cloud/ProofService.h"
#include "runtime/bots/StopBot.h"

namespace {

// Answers every request with the one scripted status and body, and keeps the last request.
class ScriptedService {
public:
    ScriptedService(unsigned status, std::string body) : m_status(status), m_body(std::move(body)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &ScriptedService::answer,
                                    this, MHD_OPTION_SOCK_ADDR, &addr, MHD_OPTION_END);
        if (const MHD_DaemonInfo* info = m_daemon ? MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr)
            m_port = info->port;
    }
    ~ScriptedService() {
        if (m_daemon) MHD_stop_daemon(m_daemon);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string method() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_method;
    }
    std::string path() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_path;
    }
    std::string body() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // "METHOD path" of every request, in order.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    static MHD_Result answer(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* upload, size_t* uploadSize, void** state) {
        auto* service = static_cast<ScriptedService*>(self);
        if (!*state) {  // the headers have come: the body, if any, follows in later calls
            *state = service;
            std::lock_guard<std::mutex> lock(service->m_mutex);
            service->m_method = method;
            service->m_path = url;
            service->m_received.clear();
            service->m_requests.push_back(std::string(method) + " " + url);
            return MHD_YES;
        }
        if (*uploadSize) {
            std::lock_guard<std::mutex> lock(service->m_mutex);
            service->m_received.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        MHD_Response* response = MHD_create_response_from_buffer(service->m_body.size(), service->m_body.data(),
                                                                 MHD_RESPMEM_MUST_COPY);
        const MHD_Result queued = MHD_queue_response(connection, service->m_status, response);
        MHD_destroy_response(response);
        return queued;
    }

    unsigned m_status;
    std::string m_body;
    MHD_Daemon* m_daemon = nullptr;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::string m_method, m_path, m_received;
    std::vector<std::string> m_requests;
};

std::string member(const std::string& json, const char* name) {
    cJSON* o = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(o, name);
    std::string text = cJSON_IsString(item) ? item->valuestring
                                            : (cJSON_IsNumber(item) ? std::to_string(item->valueint) : "-");
    cJSON_Delete(o);
    return text;
}

}  // namespace

TEST(ProofService, ARoundsProofGoesUpAsTheServiceReadsItAndARefusalSaysWhy) {
    ScriptedService service(422, "{\"error\":\"the round's times are not the replay's\"}");
    cloudtest::ClientRuntime client(service.url());
    tvo::cloud::CloudResponse answer;
    tvo::cloud::ProofService::getInstance()->PostRoundProof("VUZORU", "GAME/ONE", 2, "VFZQAQ==", nullptr,
                                                            [&](const tvo::cloud::CloudResponse& r) { answer = r; });
    ASSERT_TRUE(client.drain());
    EXPECT_EQ(service.method(), "POST");
    EXPECT_EQ(service.path(), "/v1/proofs");
    const std::string body = service.body();
    EXPECT_EQ(member(body, "kind"), "round");
    EXPECT_EQ(member(body, "db"), "VUZORU");
    EXPECT_EQ(member(body, "game_id"), "GAME/ONE");
    EXPECT_EQ(member(body, "round"), "2");
    EXPECT_EQ(member(body, "proof"), "VFZQAQ==");
    EXPECT_EQ(answer.statusCode, 422);
    EXPECT_EQ(tvo::cloud::ProofService::errorOf(answer), "the round's times are not the replay's");
    EXPECT_EQ(tvo::cloud::ProofService::proofOf(answer), "");
}

TEST(ProofService, APlayedRoundsProofComesBackForTheReplayScreen) {
    ScriptedService service(200, "{\"proof\":\"VFZQAQ==\"}");
    cloudtest::ClientRuntime client(service.url());
    tvo::cloud::CloudResponse answer;
    tvo::cloud::ProofService::getInstance()->GetRoundProof("VUZORU", "G1", "bob smith", 3, nullptr,
                                                           [&](const tvo::cloud::CloudResponse& r) { answer = r; });
    ASSERT_TRUE(client.drain());
    EXPECT_EQ(service.method(), "GET");
    EXPECT_EQ(service.path(), "/v1/proofs/VUZORU/G1/bob smith/3");  // the server hands the path decoded
    EXPECT_EQ(tvo::cloud::ProofService::proofOf(answer), "VFZQAQ==");

    ScriptedService stops(200, "{\"id\":7,\"total\":\"9.5\"}");
    cloudtest::ClientRuntime again(stops.url());
    tvo::cloud::ProofService::getInstance()->PostStopProof("QUJD", nullptr,
                                                           [&](const tvo::cloud::CloudResponse& r) { answer = r; });
    ASSERT_TRUE(again.drain());
    EXPECT_EQ(member(stops.body(), "kind"), "stop");
    EXPECT_EQ(member(stops.body(), "proof"), "QUJD");
    EXPECT_EQ(tvo::cloud::ProofService::proofOf(answer), "") << "a stop's answer holds no proof";
}

// The hub's submission of an online round: the proof goes first and a refusal stops the write.
class RoundSubmission : public HubFixture {
protected:
    // Plays an online round of match G1 with the bot (it ends at the hub, which submits it) against
    // a service that answers every call with `status` and `body`; the requests that reached it.
    std::vector<std::string> playAndSubmit(unsigned status, const std::string& body) {
        ScriptedService service(status, body);
        const std::string previous = tvo::cloud::CloudAPI::baseUrl();
        tvo::cloud::CloudAPI::setBaseUrl(service.url());
        settings()->setStringForKey(SettingsKeys::kUserName, "alice");
        settings()->setStringForKey(SettingsKeys::kCurrGameId, "G1");
        settings()->setStringForKey(SettingsKeys::kGameTurnCount, "2");
        tvo::platform::recorders().messageBox->clear();
        tvo::runtime::StopBotOptions options;
        options.online = true;
        tvo::runtime::StopBot bot(*host, options);
        EXPECT_TRUE(bot.run()) << bot.report().error;
        // The hub comes back through the loading scene and submits the round.
        for (int frame = 0; frame < 300; ++frame) {
            host->stepFrames(1);
            host->waitForHttp(20);
        }
        tvo::cloud::CloudAPI::setBaseUrl(previous);
        return service.requests();
    }
};

TEST_F(RoundSubmission, ARefusedProofWritesNoRoundAndTellsThePlayerWhy) {
    const std::vector<std::string> requests = playAndSubmit(422, "{\"error\":\"a changed time\"}");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "POST /v1/proofs");
    // The match is looked up (it may hold the round already, from an earlier attempt whose answer
    // was lost) but never written.
    for (const std::string& r : requests)
        EXPECT_EQ(r.rfind("PUT ", 0), std::string::npos) << r << ": the round is not written";
    const auto& shown = tvo::platform::recorders().messageBox->shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "Round Not Counted");
    EXPECT_NE(shown.back().message.find("a changed time"), std::string::npos) << shown.back().message;
}

TEST_F(RoundSubmission, AnAcceptedProofIsFollowedByTheRoundsWrite) {
    const std::vector<std::string> requests = playAndSubmit(200, "{\"id\":1}");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], "POST /v1/proofs");
    std::string all;
    for (const std::string& r : requests) all += r + "; ";
    EXPECT_NE(all.find("GET /v1/db/"), std::string::npos) << all << "the match is looked up to be written";
}
