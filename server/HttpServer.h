// The HTTP side of the service on libmicrohttpd: a pool of polling threads (epoll), keep-alive,
// TCP_NODELAY on every accepted socket, a per-connection memory limit, bounds on the request line and
// headers (431), a deadline for the whole request head, a read timeout, and a body limit answered with
// 413 whether the body is announced or chunked. A request whose handler answers
// later (password hashing, long polls) is suspended: it holds no thread until its answer is ready.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/Api.h"

struct MHD_Daemon;

namespace svc {

class HeadDeadline;

struct HttpOptions {
    int listenFd = -1;  // a bound, listening socket
    unsigned threads = 4;
    size_t maxBody = 256 * 1024;
    unsigned timeoutSeconds = 30;
    // The request line and the headers each answer 431 over maxHead; a head too large for the
    // connection's memory gets the library's own answer (414 or 431) instead.
    size_t maxHead = 16 * 1024;
    size_t connectionMemory = 48 * 1024;
    unsigned headMilliseconds = 10000;  // the whole request head must arrive within this
    unsigned connectionLimit = 4096;
    bool logRequests = false;
};

class HttpServer {
public:
    explicit HttpServer(Api& api);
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
    std::unique_ptr<HeadDeadline> m_heads;
};

}  // namespace svc
