// The HTTP side of the service on libmicrohttpd: a pool of polling threads (epoll), keep-alive,
// TCP_NODELAY on every accepted socket, a per-connection memory limit (which bounds the request line
// and headers), a read timeout, and a body limit answered with 413. A request whose handler answers
// later (password hashing, long polls) is suspended: it holds no thread until its answer is ready.
#pragma once

#include <atomic>
#include <string>

#include "server/Api.h"

struct MHD_Daemon;

namespace svc {

struct HttpOptions {
    int listenFd = -1;  // a bound, listening socket
    unsigned threads = 4;
    size_t maxBody = 256 * 1024;
    unsigned timeoutSeconds = 30;
    size_t connectionMemory = 16 * 1024;  // also the bound of the request line and headers
    unsigned connectionLimit = 4096;
    bool logRequests = false;
};

class HttpServer {
public:
    explicit HttpServer(Api& api) : m_api(api) {}
    ~HttpServer();
    bool start(const HttpOptions& options, std::string& error);
    // Stops accepting new connections; requests already running finish.
    void quiesce();
    // Waits up to `seconds` until no request is running.
    void waitIdle(int seconds);
    void stop();

    struct Exchange;

private:
    friend struct Callbacks;
    Api& m_api;
    HttpOptions m_options;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<int> m_running{0};
};

}  // namespace svc
