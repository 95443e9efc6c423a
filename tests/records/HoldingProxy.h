// A loopback proxy in front of a real service that holds its answers: each request goes to the
// service at once, but its answer reaches the client only once the test releases the proxy (as a
// service that takes a minute per call would, without the minute). Every request target is
// recorded in the order the client sent them. One thread, one connection at a time, one request
// per connection (the forwarded request asks the service to close after answering).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HoldingProxy {
public:
    // `upstream` is "http://127.0.0.1:PORT".
    explicit HoldingProxy(const std::string& upstream) {
        const size_t colon = upstream.rfind(':');
        m_upstreamPort = std::atoi(upstream.c_str() + colon + 1);
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = loopback(0);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HoldingProxy() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }
    HoldingProxy(const HoldingProxy&) = delete;
    HoldingProxy& operator=(const HoldingProxy&) = delete;

    bool ok() const { return m_port != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // While holding, answers wait in the proxy; releasing lets them (and later ones) through.
    void hold() { setHolding(true); }
    void release() { setHolding(false); }

    // "METHOD target" of every request received, in order.
    std::vector<std::string> received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return addr;
    }

    void setHolding(bool holding) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = holding;
        }
        m_changed.notify_all();
    }

    bool stopping() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    void serve() {
        while (!stopping()) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }

    // Reads one HTTP message (headers and a Content-Length body), or up to EOF when `toEnd`.
    static bool readMessage(int fd, std::string& data, bool toEnd) {
        char buffer[8192];
        size_t wanted = std::string::npos;
        while (true) {
            if (!toEnd && wanted == std::string::npos) {
                const size_t end = data.find("\r\n\r\n");
                if (end != std::string::npos) wanted = end + 4 + contentLength(data.substr(0, end));
            }
            if (wanted != std::string::npos && data.size() >= wanted) return true;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0) return false;
            if (n == 0) return toEnd;
            data.append(buffer, size_t(n));
        }
    }

    static bool sendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    void handle(int client) {
        std::string request;
        if (!readMessage(client, request, false)) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const size_t lineEnd = request.find(' ', request.find(' ') + 1);
            m_received.push_back(request.substr(0, lineEnd));
        }
        // The service closes after its answer, so the answer is read to its end.
        const size_t firstLine = request.find("\r\n");
        request.insert(firstLine + 2, "Connection: close\r\n");
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = loopback(m_upstreamPort);
        std::string answer;
        const bool answered = ::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                              sendAll(upstream, request) && readMessage(upstream, answer, true);
        ::close(upstream);
        if (!answered) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_holding || m_stop; });
        if (m_stop) return;
        lock.unlock();
        sendAll(client, answer);
    }

    static size_t contentLength(const std::string& headers) {
        std::string lower = headers;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find("content-length:");
        return at == std::string::npos ? 0 : size_t(std::strtoul(lower.c_str() + at + 15, nullptr, 10));
    }

    int m_listen = -1;
    int m_port = 0;
    int m_upstreamPort = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_stop = false;
    std::vector<std::string> m_received;
};
