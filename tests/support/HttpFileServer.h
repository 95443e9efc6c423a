// A small HTTP server for tests, inside the test process, on 127.0.0.1 at a port the system
// picks (libmicrohttpd, on its own thread). It answers GET for the files put into it and 404 for
// any other path. Tests in several processes can each run one at the same time.
#pragma once

#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpFileServer {
public:
    HttpFileServer() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        m_daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &HttpFileServer::answer, this,
                                    MHD_OPTION_SOCK_ADDR, &addr, MHD_OPTION_END);
        if (!m_daemon) return;
        if (const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)) m_port = info->port;
    }
    ~HttpFileServer() {
        releaseAnswers();
        if (m_daemon) MHD_stop_daemon(m_daemon);
    }
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    bool isRunning() const { return m_daemon && m_port != 0; }
    int port() const { return m_port; }
    // The address of `path` ("/cars/front/FrontRightCar5.png") on this server.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // Serves `bytes` at `path` from now on (replacing what was there).
    void put(const std::string& path, std::string bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = std::move(bytes);
    }
    // Every answer waits this long before it is sent (a slow network).
    void setAnswerDelay(std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_delay = delay;
    }
    // Answers wait until releaseAnswers(): a test can act while requests are surely unanswered.
    void holdAnswers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void releaseAnswers() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    // The paths asked for, in order.
    std::vector<std::string> requested() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requested;
    }

private:
    static MHD_Result answer(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char*, size_t*, void**) {
        auto* server = static_cast<HttpFileServer*>(self);
        unsigned status = MHD_HTTP_NOT_FOUND;
        std::string body = "not here";
        std::chrono::milliseconds delay{0};
        {
            std::unique_lock<std::mutex> lock(server->m_mutex);
            server->m_released.wait(lock, [server] { return !server->m_held; });
            server->m_requested.push_back(url);
            delay = server->m_delay;
            auto found = server->m_files.find(url);
            if (std::strcmp(method, "GET") != 0) {
                status = MHD_HTTP_METHOD_NOT_ALLOWED;
                body = "GET only";
            } else if (found != server->m_files.end()) {
                status = MHD_HTTP_OK;
                body = found->second;
            }
        }
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        MHD_Response* response = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Daemon* m_daemon = nullptr;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::chrono::milliseconds m_delay{0};
    bool m_held = false;
    std::condition_variable m_released;
    std::vector<std::string> m_requested;
};
