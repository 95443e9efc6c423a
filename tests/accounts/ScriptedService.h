// A stand-in for the cloud service on an ephemeral loopback port that answers what a test tells it
// to, for the answers the real service never gives: failures of one call among several, and
// malformed or hostile bodies. Each request is matched against the rules in the order they were
// added (method and path prefix); a rule answers `times` requests (-1: all). Unmatched requests get
// 404. Every request is recorded (method, target, body). One thread, one connection at a time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The constructor opens the socket and starts one worker thread, which runs serve() and handle()
// until the destructor stops it. The test's thread adds rules and reads the recorded requests
// meanwhile; m_mutex guards both lists.
class ScriptedService {
public:
    struct Request {
        std::string method, target, body;
    };

    ScriptedService() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = 0;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // On failure the port stays 0 and no thread is started. ok() then returns false, so check
        // it before using url().
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        // Set before the thread starts and not changed afterwards, so url() and ok() need no lock.
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The worker is joined before the listening socket is closed, as it may still be polling it.
    // An idle worker notices the flag within 50 ms; one waiting for the rest of a request can take
    // up to 5 seconds.
    ~ScriptedService() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    bool ok() const { return m_port != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The first rule that fits wins, so add the limited one first: a 500 with times 1 followed by
    // a 200 gives one failure and then successes. Each line in extraHeaders must end with \r\n,
    // because Content-Length follows directly.
    void answer(const std::string& method, const std::string& pathPrefix, int status, const std::string& body,
                int times = -1, std::string extraHeaders = "") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rules.push_back({method, pathPrefix, status, body, times, std::move(extraHeaders)});
    }
    // Requests to the prefix get no answer for `hold` (a service that hangs).
    void hang(const std::string& method, const std::string& pathPrefix, std::chrono::milliseconds hold) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The status 0 and the empty body are never sent, because a hold above zero ends in
        // handle() without a reply.
        m_rules.push_back({method, pathPrefix, 0, "", -1, "", hold});
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy, so the caller can walk through it while the worker records more.
        return m_requests;
    }
    // The requests whose method and target start as given.
    std::vector<Request> requestsTo(const std::string& method, const std::string& pathPrefix) const {
        std::vector<Request> out;
        for (const Request& r : requests())
            if (r.method == method && r.target.rfind(pathPrefix, 0) == 0) out.push_back(r);
        return out;
    }

private:
    struct Rule {
        std::string method, prefix;
        int status;
        std::string body;
        int times;
        std::string extraHeaders;  // "Name: value\r\n" lines
        std::chrono::milliseconds hold{0};
    };

    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            // Handled to the end before the next accept, so a hanging request also delays the
            // connections queued behind it.
            handle(fd);
            ::close(fd);
        }
    }

    void handle(int fd) {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;
        while (true) {
            pollfd p{fd, POLLIN, 0};
            // A client that stays silent for 5 seconds is dropped, and its request is not
            // recorded.
            if (::poll(&p, 1, 5000) <= 0) return;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            data.append(buffer, size_t(n));
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd == std::string::npos) continue;
                // The full size is known once the headers are in: with the blank line found at 100
                // and a Content-Length of 20, it is 100 + 4 + 20 = 124 bytes.
                wanted = headerEnd + 4 + contentLength(data.substr(0, headerEnd));
            }
            if (data.size() >= wanted) break;
        }
        Request request;
        // In "POST /v1/x HTTP/1.1" the spaces are at 4 and 10, so the target is the 5 characters
        // from position 5.
        const size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
        request.method = data.substr(0, sp1);
        request.target = data.substr(sp1 + 1, sp2 - sp1 - 1);
        request.body = data.substr(headerEnd + 4);
        int status = 404;
        std::string body = "{\"error\":\"not found\"}";
        std::string extraHeaders;
        std::chrono::milliseconds hold{0};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before any reply goes out, so a client that has its answer is sure to find
            // its request in the list. Hanging and unmatched requests are recorded too.
            m_requests.push_back(request);
            for (Rule& rule : m_rules) {
                if (rule.times == 0 || rule.method != request.method || request.target.rfind(rule.prefix, 0) != 0)
                    continue;
                // A rule at 0 is spent and skipped above; -1 is left alone and so never runs out.
                if (rule.times > 0) --rule.times;
                status = rule.status;
                body = rule.body;
                extraHeaders = rule.extraHeaders;
                hold = rule.hold;
                break;
            }
        }
        if (hold.count() > 0) {
            // Hangs: no answer at all, until the hold is over or the service stops.
            const auto until = std::chrono::steady_clock::now() + hold;
            // Sleeps in short steps to notice a stop early. The lock is already released, so the
            // test can go on adding rules and reading requests.
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                  " X\r\nContent-Type: application/json\r\nConnection: close\r\n" + extraHeaders +
                                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone away into an error result instead of a signal that would end the test
            // program.
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    // Header names may come in any case, so the search runs on a lowered copy. The 15 is the
    // length of "content-length:", and strtoul skips the space after it. Without the header the
    // body counts as empty.
    static size_t contentLength(const std::string& headers) {
        std::string lower = headers;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find("content-length:");
        return at == std::string::npos ? 0 : size_t(std::strtoul(lower.c_str() + at + 15, nullptr, 10));
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    std::vector<Request> m_requests;
};
