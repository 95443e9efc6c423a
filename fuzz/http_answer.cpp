// The HTTP answer handling: the bytes are everything a server sends back (status line, headers,
// body), served on loopback to the engine's HTTP client. The completion gets what the client made
// of it and hands it to the hub's promotion completion, as a real answer would go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Answers each connection with the current bytes, then closes it.
class RawServer {
public:
    // Sets up the listening socket completely before the thread starts, since serve() uses
    // m_listen at once.
    RawServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so several runs can go side by side;
        // getsockname then tells which one it was.
        addr.sin_port = 0;
        FUZZ_CHECK(::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "cannot bind on loopback");
        FUZZ_CHECK(::listen(m_listen, 16) == 0, "cannot listen on loopback");
        // getsockname reads the buffer's size from len, so it must be set before the call.
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The thread keeps this, so the object must stay in place until the destructor has joined
        // it.
        m_thread = std::thread([this] { serve(); });
    }
    ~RawServer() {
        // The order matters: the flag ends the loop, shutdown wakes a waiting poll, and the socket
        // is closed only after the join, so serve() never works on a closed or reused descriptor.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    void setAnswer(std::string bytes) {
        // The caller replaces the answer while the server thread may be copying it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(bytes);
    }

private:
    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 100 ms timeout brings the loop back to m_stop even when nobody connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) continue;
            // The request: up to the blank line after its headers.
            std::string request;
            char buf[4096];
            // Only the end of the headers matters, not what they say. A client silent for a
            // second, a closed connection or 65536 bytes also end the reading, and the answer is
            // sent all the same.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            std::string answer;
            {
                // The lock covers just the copy, so a slow client cannot hold up setAnswer().
                std::lock_guard<std::mutex> lock(m_mutex);
                answer = m_answer;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                // send may take only a part: if 6000 of 10000 bytes go, the next call starts at
                // 6000. MSG_NOSIGNAL turns a client that has gone into an error instead of a
                // SIGPIPE that would end the process.
                ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::shutdown(c, SHUT_WR);
            // Let the client read everything before the connection goes.
            pollfd q{c, POLLIN, 0};
            // Closing with unread bytes can reset the connection and lose the answer's tail. The
            // loop ends when the client closes or stays quiet for 200 ms.
            while (::poll(&q, 1, 200) > 0 && ::recv(c, buf, sizeof buf, 0) > 0) {
            }
            ::close(c);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_answer;
    std::thread m_thread;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iphoneMainMenu* hub = fuzz::hub();
    // One server and port serve all inputs; the answer is set before the request goes out.
    static RawServer server;
    server.setAnswer(std::string(reinterpret_cast<const char*>(data), size));

    tvo::HttpClient* client = tvo::HttpClient::getInstance();
    client->setTimeoutForConnect(5);
    client->setTimeoutForRead(5);
    tvo::HttpRequest* request = tvo::HttpRequest::create();
    request->setRequestType(tvo::HttpRequest::Type::GET);
    request->setUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/promotion.json");
    request->setTag("NEW_GAME");
    bool done = false;
    tvo::RefPtr<iphoneMainMenu> keep(hub);
    // done is captured by reference, so the function must not return before the callback has run.
    // keep holds a reference to the hub for as long as the callback exists.
    request->setResponseCallback([&done, keep](tvo::HttpClient* c, tvo::HttpResponse* r) {
        done = true;
        const long code = r->getResponseCode();
        FUZZ_CHECK(!r->isSucceed() || (code >= 200 && code < 300), "a success without a 2xx status");
        FUZZ_CHECK(code != 0 || !r->isSucceed(), "a failed transfer reported as a success");
        FUZZ_CHECK(r->responseData().size() <= tvo::HttpClient::kMaxResponseBytes, "a body over the cap");
        FUZZ_CHECK(r->isSucceed() || std::string(r->getErrorBuffer()).size() > 0, "a failure without a reason");
        keep->onNewLogoCallback(c, r);
    });
    client->send(request);
    // A steady clock, so setting the system time cannot move the deadline. The 20 seconds lie well
    // above the two client timeouts of 5.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done) {
        client->poll();
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline, "the answer never completed");
        if (!done) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    fuzz::settle();
    return 0;
}
