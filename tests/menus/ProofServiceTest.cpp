// The client's proof calls against a scripted service (the service's side of proofs lands apart):
// what goes up, and what the game reads from the answers.
#include <gtest/gtest.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cJSON.h>

#include <mutex>
#include <string>

#include "cloud/CloudTestSupport.h"
#include "cloud/ProofService.h"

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
            return MHD_YES;
        }
        if (*uploadSize) {
            std::lock_guard<std::mutex> lock(service->m_mutex);
            service->m_received.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        MHD_Response* response =
            MHD_create_response_from_buffer(service->m_body.size(), service->m_body.data(), MHD_RESPMEM_MUST_COPY);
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
};

std::string member(const std::string& json, const char* name) {
    cJSON* o = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(o, name);
    std::string text = cJSON_IsString(item) ? item->valuestring : (cJSON_IsNumber(item) ? std::to_string(item->valueint) : "-");
    cJSON_Delete(o);
    return text;
}

}  // namespace

TEST(ProofService, ARoundsProofGoesUpAsTheServiceReadsItAndARefusalSaysWhy) {
    ScriptedService service(422, "{\"error\":\"the round's times are not the replay's\"}");
    cloudtest::ClientRuntime client(service.url());
    tvo::cloud::CloudResponse answer;
    tvo::cloud::ProofService::getInstance()->PostRoundProof(
        "VUZORU", "GAME/ONE", 2, "VFZQAQ==", nullptr, [&](const tvo::cloud::CloudResponse& r) { answer = r; });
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
    tvo::cloud::ProofService::getInstance()->PostStopProof("QUJD", nullptr, [&](const tvo::cloud::CloudResponse& r) {
        answer = r;
    });
    ASSERT_TRUE(again.drain());
    EXPECT_EQ(member(stops.body(), "kind"), "stop");
    EXPECT_EQ(member(stops.body(), "proof"), "QUJD");
    EXPECT_EQ(tvo::cloud::ProofService::proofOf(answer), "") << "a stop's answer holds no proof";
}
