// HTTP framing and head limits, with bytes no HTTP client would send: each hostile head is answered
// with its own status and a JSON error, and the connection is closed so that nothing after it is read
// as another request.
#include <thread>

#include "server/ServiceFixture.h"
#include "server/support/RawHttp.h"

namespace servertest {
namespace {

class Framing : public Service {
protected:
    bool startInSetUp() const override { return false; }
    void SetUp() override {
        Service::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startServer(m_server, {"--head-seconds", "2"})) << readFile(logFile());
    }
};

TEST_P(Framing, HostileHeadsAreRefusedWithTheirOwnStatusAndTheConnectionClosed) {
    const std::string host = "Host: 127.0.0.1\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"a NUL byte in the request line", std::string("GET /v1/users\0/x HTTP/1.1\r\n", 27) + host + "\r\n", 400},
        {"Content-Length and Transfer-Encoding (smuggling a second request)",
         "POST /v1/users HTTP/1.1\r\n" + host +
             "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nGET /v1/health HTTP/1.1\r\n" + host +
             "\r\n",
         400},
        {"a request line over 16 KiB", "GET /" + std::string(17 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 431},
        {"headers over 16 KiB",
         "GET /v1/health HTTP/1.1\r\n" + host + "X-Pad: " + std::string(17 * 1024, 'h') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        RawAnswer a = rawExchange(m_server.port(), c.request);
        EXPECT_EQ(a.status(), c.status) << c.what << "\n" << a.bytes.substr(0, 400);
        EXPECT_EQ(a.answers(), 1u) << c.what << ": nothing after the refused head is answered";
        EXPECT_TRUE(a.closed) << c.what;
        EXPECT_NE(a.body().find("\"error\""), std::string::npos) << c.what << ": " << a.body();
    }
    // The same shapes within the rules are served.
    RawAnswer fine = rawExchange(m_server.port(), "GET /v1/health HTTP/1.1\r\n" + host + "X-Pad: " +
                                                      std::string(8 * 1024, 'h') + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(fine.status(), 200) << fine.bytes;
}

TEST_P(Framing, AChunkedBodyOverTheLimitIsAnswered413) {
    std::string chunk = std::string(64 * 1024, 'a');
    std::string body;
    for (int i = 0; i < 5; ++i) body += "10000\r\n" + chunk + "\r\n";
    body += "0\r\n\r\n";
    RawAnswer a = rawExchange(m_server.port(),
                              "POST /v1/users HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n" +
                                  body);
    EXPECT_EQ(a.status(), 413) << a.bytes.substr(0, 400);
    EXPECT_NE(a.body().find("body too large"), std::string::npos) << a.body();
    EXPECT_TRUE(a.closed);
}

TEST_P(Framing, ARequestHeadSentSlowlyIsCutAtItsDeadline) {
    std::string head = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(40, 's') + "\r\n\r\n";
    // One byte every 200 ms: each byte restarts the library's own idle timeout, the head takes 14 s.
    long closedAfter = dripHead(m_server.port(), head, 200);
    EXPECT_GE(closedAfter, 1500) << "cut before its deadline";
    EXPECT_LE(closedAfter, 6000) << "held past its deadline (-1: never cut)";
    // A head that comes at once on a new connection is still served.
    auto c = client();
    Signing none;
    none.sign = false;
    EXPECT_EQ(c->call("GET", "/v1/health", "", none).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, Framing, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
