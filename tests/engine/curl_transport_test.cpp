// The libcurl transport against a real server on 127.0.0.1 (tests/support/HttpFileServer.h):
// transfers side by side, the body cap, time-outs, cancel and connect-only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>

#include "engine/CurlHttpTransport.h"
#include "support/HttpFileServer.h"

using tvo::CurlHttpTransport;
using tvo::HttpTransferOptions;
using tvo::HttpTransferResult;
using Outcome = tvo::HttpTransferResult::Outcome;

namespace {

// A loopback port that was open a moment ago and refuses connections now.
std::string closedPortUrl() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind picks a free port and getsockname reads it back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

// The common request of these tests. Its 10-second total limit is shorter than the 20-second
// deadline in pollUntil, so a stalled transfer can still be reported as Failed before the polling
// gives up.
HttpTransferOptions get(const std::string& url) {
    HttpTransferOptions o;
    o.url = url;
    o.connectTimeout = std::chrono::seconds(5);
    o.totalTimeout = std::chrono::seconds(10);
    return o;
}

// Runs a local server and the transport under test side by side. Tests start transfers, then call
// pollUntil, which moves each finished one into results under its id. results is never emptied
// within a test, so the count passed to pollUntil is the total so far, not the number of new ones.
class CurlTransport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }
    // Polls until `count` transfers finished (bounded by a deadline), by id.
    bool pollUntil(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::vector<CurlHttpTransport::Finished> finished;
            transport.poll(finished);
            for (auto& f : finished) {
                // A repeated id would overwrite its entry without raising the size of the map, so
                // it is checked before storing.
                EXPECT_EQ(results.count(f.id), 0u) << "reported twice";
                results[f.id] = std::move(f.result);
            }
            // Waits between polls so that the loop does not spin.
            transport.waitForActivity(10);
        }
        return results.size() >= count;
    }
    static std::string text(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

    // Members are destroyed in reverse order, so the transport goes away while the server still
    // exists.
    HttpFileServer server;
    CurlHttpTransport transport;
    std::map<CurlHttpTransport::Id, HttpTransferResult> results;
};

// All four transfers are started before the first poll, and results are looked up by id, so the
// order in which they finish does not matter.
TEST_F(CurlTransport, TransfersRunSideBySideAndReportTheirAnswers) {
    server.put("/a", "first");
    server.put("/b", std::string(100000, 'b'));
    const auto a = transport.start(get(server.url("/a")));
    const auto b = transport.start(get(server.url("/b")));
    const auto missing = transport.start(get(server.url("/missing")));
    HttpTransferOptions post = get(server.url("/a"));
    post.method = "POST";
    post.body = {'x'};
    const auto refused = transport.start(post);
    ASSERT_TRUE(pollUntil(4));
    EXPECT_EQ(results[a].outcome, Outcome::Answered);
    EXPECT_EQ(results[a].status, 200);
    EXPECT_EQ(text(results[a].body), "first");
    // "first" is 5 bytes long.
    EXPECT_NE(text(results[a].headers).find("Content-Length: 5"), std::string::npos) << text(results[a].headers);
    EXPECT_EQ(results[b].body.size(), 100000u);
    EXPECT_EQ(results[missing].status, 404);
    EXPECT_EQ(results[refused].status, 405);
}

TEST_F(CurlTransport, ABodyOverTheCapIsTooLargeAndASilentServerTimesOut) {
    server.put("/big", std::string(5000, 'x'));
    HttpTransferOptions capped = get(server.url("/big"));
    // The body of 5000 bytes is over this cap of 4096, so the outcome is TooLarge instead of
    // Answered.
    capped.maxResponseBytes = 4096;
    const auto big = transport.start(capped);
    ASSERT_TRUE(pollUntil(1));
    EXPECT_EQ(results[big].outcome, Outcome::TooLarge);

    // While answers are held, only the 300 ms total limit set below can end the transfer.
    server.holdAnswers();
    HttpTransferOptions impatient = get(server.url("/big"));
    impatient.totalTimeout = std::chrono::milliseconds(300);
    const auto slow = transport.start(impatient);
    // Two, because the TooLarge result from above is still counted.
    ASSERT_TRUE(pollUntil(2));
    server.releaseAnswers();
    EXPECT_EQ(results[slow].outcome, Outcome::Failed);
    EXPECT_NE(results[slow].error.find("timed out"), std::string::npos) << results[slow].error;
}

TEST_F(CurlTransport, ACancelledTransferIsNeverReported) {
    server.holdAnswers();
    const auto held = transport.start(get(server.url("/a")));
    std::vector<CurlHttpTransport::Finished> finished;
    // One poll before the cancel gives the transfer a chance to get under way; its answer is held,
    // so it cannot have completed.
    transport.poll(finished);
    transport.cancel(held);
    server.releaseAnswers();
    // A second transfer gives pollUntil something to wait for. If the cancelled one were reported
    // as well, its id would turn up in results. Nothing was put at /a, hence the 404.
    const auto after = transport.start(get(server.url("/a")));
    ASSERT_TRUE(pollUntil(1));
    EXPECT_EQ(results.count(held), 0u);
    EXPECT_EQ(results[after].status, 404);
}

TEST_F(CurlTransport, ConnectOnlyAnswersWhetherTheHostTakesAConnection) {
    struct Case {
        std::string url;
        Outcome outcome;
    };
    // The ftp case points at the port where the server does listen, so its failure comes from the
    // scheme and not from a refused connection. The localhost case adds a name lookup to the plain
    // address.
    const Case cases[] = {
        {server.url("/"), Outcome::Answered},
        {"http://localhost:" + std::to_string(server.port()) + "/", Outcome::Answered},
        {closedPortUrl(), Outcome::Failed},
        {"not a url", Outcome::Failed},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/", Outcome::Failed},
    };
    std::vector<CurlHttpTransport::Id> ids;
    for (const Case& c : cases) {
        HttpTransferOptions o = get(c.url);
        o.connectOnly = true;
        ids.push_back(transport.start(o));
    }
    // Even the malformed URL must come back through poll as a Failed result, or this count is
    // never reached.
    ASSERT_TRUE(pollUntil(std::size(cases)));
    // ids were pushed in the order of cases, so the same index serves both.
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(results[ids[i]].outcome, cases[i].outcome) << results[ids[i]].error;
        // The status stays 0 for Answered too, since no HTTP response is read.
        EXPECT_EQ(results[ids[i]].status, 0);
    }
    EXPECT_TRUE(server.requested().empty()) << "connect-only sends no request";
}

}  // namespace
