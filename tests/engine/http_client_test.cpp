// The HTTP client against real servers on 127.0.0.1 (ephemeral ports), driven by poll() as the
// frame step drives it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

using tvo::HttpClient;
using tvo::HttpRequest;
using tvo::HttpResponse;

namespace {

// A small HTTP/1.0-style server: one thread, one connection at a time, answers with what the
// handler returns for the raw request (an empty answer means: keep the connection open, say nothing).
class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    // Port 0 lets the kernel choose a free port, and getsockname reads it back into m_port so
    // url() can name it. The socket is already listening before the constructor returns, so a
    // client that connects at once waits in the backlog even if run() has not reached accept yet.
    explicit LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The thread starts as the last step of the body, when the socket, the port and the
        // members declared after m_thread are all initialised; run() uses them straight away.
        m_thread = std::thread([this] { run(); });
    }
    // Setting m_stop ends the loops in run() and readRequest() at their next check, at most about
    // 20 ms later unless a handler is still running. The listening socket is closed only after the
    // join, because the thread polls and accepts on it until then.
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Returns a copy taken under the lock, since the server thread may append while the test
    // reads.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int maxConcurrent() const { return m_maxConcurrent; }

private:
    // Each connection is read, answered and closed before the next accept, so a handler that
    // sleeps also holds back the connections behind it. The exception is a connection given an
    // empty answer, which stays open in `hanging` while the loop goes on.
    void run() {
        std::vector<int> hanging;
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 20 ms limit is what lets the loop notice m_stop when no client connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            // A second connection while one is open would mean two requests on the wire.
            int open = 1 + int(hanging.size());
            // Counts the new connection plus those left hanging: with one hanging, the next accept
            // gives 2.
            if (open > m_maxConcurrent) m_maxConcurrent = open;
            std::string request = readRequest(fd);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            std::string answer = m_handler(request);
            if (answer.empty()) {
                // The descriptor is kept, not closed, so the client sees silence instead of an end
                // of stream and has to run into its own timeout or be cancelled.
                hanging.push_back(fd);
                continue;
            }
            sendAll(fd, answer);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
        for (int fd : hanging) ::close(fd);
    }
    // Collects bytes until the headers and the declared body are complete, however the data is
    // split between reads. If the peer closes, recv fails or the server stops, it returns whatever
    // has arrived so far.
    std::string readRequest(int fd) {
        std::string data;
        char buf[4096];
        size_t need = std::string::npos;
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, size_t(n));
            size_t end = data.find("\r\n\r\n");
            // The total is worked out once, when the blank line first shows up. With the blank
            // line at offset 60 and "Content-Length: 7", need is 60 + 4 + 7 = 71 bytes.
            if (end != std::string::npos && need == std::string::npos) {
                size_t cl = data.find("Content-Length: ");
                // `cl < end` keeps a match inside the body from being taken for the header. The 16
                // skips the text "Content-Length: ", and stoul stops at the carriage return after
                // the digits. A request without the header counts as having no body.
                size_t body = cl != std::string::npos && cl < end ? std::stoul(data.substr(cl + 16)) : 0;
                need = end + 4 + body;
            }
            if (need != std::string::npos && data.size() >= need) break;
        }
        return data;
    }
    // send may take only part of the data, so the loop goes on from the offset reached.
    // MSG_NOSIGNAL turns a connection closed by the client into an error return; without it
    // SIGPIPE could end the whole test process.
    static void sendAll(int fd, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += size_t(n);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    // Written by the test thread and read by the server thread, hence atomic; m_requests is shared
    // too and goes through m_mutex.
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::atomic<int> m_maxConcurrent{0};
};

// Without a length, only the closing of the connection marks the end of the body, so the client
// cannot know the size in advance.
std::string answer(int code, const std::string& body, bool withLength = true) {
    std::string head = "HTTP/1.1 " + std::to_string(code) + " X\r\nConnection: close\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

// Takes the text between the first two spaces of the request line: for "GET /slow HTTP/1.1" they
// are at 3 and 9, which gives the 5 characters "/slow".
std::string pathOf(const std::string& request) {
    size_t a = request.find(' ');
    size_t b = request.find(' ', a + 1);
    return request.substr(a + 1, b - a - 1);
}

// Holds copies of what a callback saw, so the tests can check them after poll() has returned.
struct Completion {
    std::string tag;
    long code;
    bool ok;
    std::string body;
    std::string error;
};

class Http : public ::testing::Test {
protected:
    // The client is a singleton shared by the tests, so leftovers are cancelled and both timeouts
    // set again; one test lowers the read timeout to 1 second.
    void SetUp() override {
        client = HttpClient::getInstance();
        client->cancelAll();
        client->clearRequestLog();
        client->setTimeoutForConnect(5);
        client->setTimeoutForRead(10);
        tvo::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        // Queued requests hold callbacks that capture this fixture, so they must be dropped before
        // it is destroyed.
        client->cancelAll();
        tvo::setLogSink(nullptr);
        tvo::AutoreleasePool::current().drain();
    }
    void send(const std::string& url, const std::string& tag, HttpRequest::Type type = HttpRequest::Type::GET,
              const std::string& body = "", std::vector<std::string> headers = {}) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setTag(tag);
        r->setRequestType(type);
        // With an empty body setRequestData is not called at all; the test of empty bodies depends
        // on this.
        if (!body.empty()) r->setRequestData(body.data(), body.size());
        r->setHeaders(std::move(headers));
        r->setResponseCallback([this](HttpClient*, HttpResponse* resp) {
            const auto& d = resp->responseData();
            done.push_back({resp->getHttpRequest()->getTag(), resp->getResponseCode(), resp->isSucceed(),
                            std::string(d.begin(), d.end()), resp->getErrorBuffer()});
        });
        client->send(r);
    }
    // Polls as the frame step does until `count` completions arrived (bounded by a deadline).
    bool pollUntil(size_t count, int seconds = 20) {
        // Nothing completes unless poll() is called, so waiting means pumping it. On a deadline
        // the result is false and `done` holds only what came in.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (done.size() < count && std::chrono::steady_clock::now() < deadline) {
            client->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done.size() >= count;
    }

    HttpClient* client = nullptr;
    std::vector<Completion> done;
};

TEST_F(Http, CompletionsArriveInIssueOrderOneRequestOnTheWire) {
    // The handler echoes method, path and body, so each completion shows what went over the wire.
    // The first request is held for 150 ms while the other three wait behind it.
    LoopbackServer server([](const std::string& req) {
        std::string path = pathOf(req);
        if (path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(150));
        size_t bodyAt = req.find("\r\n\r\n");
        return answer(200, req.substr(0, req.find(' ')) + " " + path + " " + req.substr(bodyAt + 4));
    });
    send(server.url("/slow"), "first");
    send(server.url("/post"), "second", HttpRequest::Type::POST, "a=1&b=2", {"X-Check: yes"});
    send(server.url("/put"), "third", HttpRequest::Type::PUT, "{\"x\":1}");
    send(server.url("/del"), "fourth", HttpRequest::Type::DELETE);
    EXPECT_EQ(client->pendingCount(), 4u);
    EXPECT_TRUE(done.empty());  // nothing completes outside poll()

    ASSERT_TRUE(pollUntil(4));
    ASSERT_EQ(done.size(), 4u);
    const char* tags[] = {"first", "second", "third", "fourth"};
    // The GET and DELETE entries end in a space because the handler puts one before the body,
    // which is empty there.
    const char* bodies[] = {"GET /slow ", "POST /post a=1&b=2", "PUT /put {\"x\":1}", "DELETE /del "};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(done[i].tag, tags[i]);
        EXPECT_EQ(done[i].code, 200);
        EXPECT_TRUE(done[i].ok);
        EXPECT_EQ(done[i].body, bodies[i]);
    }
    EXPECT_EQ(server.maxConcurrent(), 1);
    // The server records requests in order of arrival, so index 1 is the POST, the only one sent
    // with an extra header.
    EXPECT_NE(server.requests()[1].find("X-Check: yes"), std::string::npos);
    EXPECT_EQ(client->pendingCount(), 0u);
    ASSERT_EQ(client->requestLog().size(), 4u);
    EXPECT_EQ(client->requestLog()[1].method, "POST");
    EXPECT_EQ(client->requestLog()[1].url, server.url("/post"));
}

TEST_F(Http, EmptyBodiesGoOutAsZeroLengthBodies) {
    LoopbackServer server([](const std::string& req) {
        size_t bodyAt = req.find("\r\n\r\n");
        return answer(200, req.substr(0, req.find(' ')) + "[" + req.substr(bodyAt + 4) + "]");
    });
    send(server.url("/post"), "post", HttpRequest::Type::POST);
    send(server.url("/put"), "put", HttpRequest::Type::PUT);
    ASSERT_TRUE(pollUntil(2));
    EXPECT_EQ(done[0].body, "POST[]");
    EXPECT_EQ(done[1].body, "PUT[]");
    // The echo alone cannot prove this: readRequest treats a missing Content-Length as zero, so
    // "POST[]" would come back either way. The raw request must contain the header.
    for (const std::string& request : server.requests())
        EXPECT_NE(request.find("Content-Length: 0\r\n"), std::string::npos) << request;
}

TEST_F(Http, CompletionsRunInsideTheFrameStep) {
    LoopbackServer server([](const std::string&) { return answer(200, "ok"); });
    tvo::Director::getInstance()->reset();
    send(server.url("/"), "frame");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done.empty() && std::chrono::steady_clock::now() < deadline) {
        // The test does not call poll() itself; the completion has to come out of mainLoop.
        tvo::Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].body, "ok");
    tvo::Director::getInstance()->reset();
}

TEST_F(Http, FailuresCompleteWithoutSuccessAndTheQueueMovesOn) {
    // A port that was open a moment ago and is closed now refuses connections.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    // The handler's empty string makes run() keep the connection open, so only the client's
    // timeout can end this request.
    LoopbackServer hanging([](const std::string&) { return std::string(); });  // accepts, never answers
    LoopbackServer normal([](const std::string& req) {
        return pathOf(req) == "/missing" ? answer(404, "no such thing") : answer(200, "fine");
    });
    // Shortens the wait for the hanging server to about a second; SetUp restores 10 for the next
    // test.
    client->setTimeoutForRead(1);
    send(refused, "refused");
    send(hanging.url("/"), "timeout");
    send(normal.url("/missing"), "404");
    send("ftp://127.0.0.1/file", "wrong scheme");
    send(normal.url("/"), "after");
    ASSERT_TRUE(pollUntil(5));

    struct Expect {
        const char* tag;
        long code;
        bool ok;
    };
    // Code 0 stands for "no HTTP status was received". The 404 is a failure too but keeps its
    // code. The last row shows that four failures in a row do not block the queue.
    const Expect expect[] = {{"refused", 0, false},
                             {"timeout", 0, false},
                             {"404", 404, false},
                             {"wrong scheme", 0, false},
                             {"after", 200, true}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expect[i].tag);
        EXPECT_EQ(done[i].tag, expect[i].tag);
        EXPECT_EQ(done[i].code, expect[i].code);
        EXPECT_EQ(done[i].ok, expect[i].ok);
        if (!expect[i].ok) {
            EXPECT_FALSE(done[i].error.empty());
        }
    }
    EXPECT_NE(done[1].error.find("timed out"), std::string::npos) << done[1].error;
    EXPECT_EQ(done[4].body, "fine");
}

TEST_F(Http, BodiesOverTheCapFailAsTooLarge) {
    // One byte over the cap and exactly at the cap: the limit itself is still allowed. Both
    // strings are declared before the server, whose thread reads them through references, so they
    // outlive it.
    const std::string big(HttpClient::kMaxResponseBytes + 1, 'x');
    const std::string exact(HttpClient::kMaxResponseBytes, 'y');
    LoopbackServer server([&](const std::string& req) {
        std::string path = pathOf(req);
        if (path == "/declared") return answer(200, big);         // Content-Length says too much
        if (path == "/streamed") return answer(200, big, false);  // no length: cut off while reading
        return answer(200, exact);
    });
    send(server.url("/declared"), "declared");
    send(server.url("/streamed"), "streamed");
    send(server.url("/exact"), "exact");
    // The bodies are as large as the cap, so the deadline is longer than the usual 20 seconds.
    ASSERT_TRUE(pollUntil(3, 60));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(done[i].tag);
        EXPECT_FALSE(done[i].ok);
        // The server did answer 200, but a body over the cap turns the whole response into a
        // failure: the code is 0 and nothing of the partial body is handed on.
        EXPECT_EQ(done[i].code, 0);
        EXPECT_EQ(done[i].error, "response too large");
        EXPECT_TRUE(done[i].body.empty());
    }
    EXPECT_TRUE(done[2].ok);
    EXPECT_EQ(done[2].body.size(), HttpClient::kMaxResponseBytes);
}

TEST_F(Http, CancelAllDropsEverythingWithoutCompletions) {
    LoopbackServer server([](const std::string&) { return std::string(); });
    send(server.url("/1"), "a");
    send(server.url("/2"), "b");
    // One poll gives the first request the chance to start while the second is still queued, so
    // cancelAll has to deal with both.
    client->poll();
    client->cancelAll();
    EXPECT_EQ(client->pendingCount(), 0u);
    // Further polls would bring out a completion that had survived the cancel.
    for (int i = 0; i < 20; ++i) client->poll();
    EXPECT_TRUE(done.empty());
}

TEST_F(Http, ACompletionMaySendTheNextRequest) {
    LoopbackServer server([](const std::string& req) { return answer(200, pathOf(req)); });
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.url("/one"));
    r->setResponseCallback([&](HttpClient* c, HttpResponse*) {
        // Recorded before the next send, so "two" lands at index 1.
        done.push_back({"one", 200, true, "", ""});
        send(server.url("/two"), "two");
        // The request being completed has already left the queue when its callback runs, so the
        // count is 1 for "/two" alone, not 2.
        EXPECT_EQ(c->pendingCount(), 1u);
    });
    client->send(r);
    ASSERT_TRUE(pollUntil(2));
    EXPECT_EQ(done[1].tag, "two");
    EXPECT_EQ(done[1].body, "/two");
}

}  // namespace
