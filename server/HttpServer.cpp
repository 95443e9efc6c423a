#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/ApiCall.h"
#include "server/Log.h"

namespace svc {

// One request from its first line to its completion; shared with a handler answering later.
struct HttpServer::Exchange {
    HttpServer* server = nullptr;
    MHD_Connection* connection = nullptr;
    std::string target;
    std::string body;
    bool headersSeen = false;
    bool started = false;
    std::chrono::steady_clock::time_point begun;
    std::string method;
    std::mutex mutex;
    bool suspended = false;
    std::optional<Response> ready;
};

using ExchangePtr = std::shared_ptr<HttpServer::Exchange>;

struct Callbacks {
    static void* uriLog(void* cls, const char* uri, MHD_Connection* connection) {
        auto* holder = new ExchangePtr(std::make_shared<HttpServer::Exchange>());
        (*holder)->server = static_cast<HttpServer*>(cls);
        (*holder)->connection = connection;
        (*holder)->target = uri ? uri : "";
        return holder;
    }

    // The service decodes paths and queries itself, from the target exactly as sent (the signature
    // covers it), so the library's decoding is switched off.
    static size_t noUnescape(void*, MHD_Connection*, char* s) { return std::strlen(s); }

    static void connectionNotice(void*, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info) return;
        int one = 1;
        // Without it every small answer waits on Nagle's algorithm and the peer's delayed ACK.
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    static void completed(void* cls, MHD_Connection*, void** conCls, MHD_RequestTerminationCode) {
        auto* holder = static_cast<ExchangePtr*>(*conCls);
        if (!holder) return;
        auto* server = static_cast<HttpServer*>(cls);
        if ((*holder)->started) server->m_running.fetch_sub(1);
        delete holder;
        *conCls = nullptr;
    }

    static MHD_Result send(HttpServer* server, HttpServer::Exchange& ex, Response& r) {
        MHD_Response* response;
        if (r.fileFd >= 0) {
            response = MHD_create_response_from_fd64(r.fileSize, r.fileFd);
            r.fileFd = -1;
        } else {
            response = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (!response) return MHD_NO;
        // 304 and redirects carry no body and so no type.
        if (!r.contentType.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        MHD_Result result = MHD_queue_response(ex.connection, static_cast<unsigned>(r.status), response);
        MHD_destroy_response(response);
        if (server->m_options.logRequests && ex.started) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ex.begun).count();
            // The first two path segments only: later ones can carry device tokens.
            std::string shown;
            size_t cut = ex.target.find_first_of("?");
            std::string path = ex.target.substr(0, cut);
            size_t slash = path.find('/', 1);
            slash = slash == std::string::npos ? std::string::npos : path.find('/', slash + 1);
            shown = path.substr(0, slash);
            logLine("%s %s -> %d (%.1f ms)", ex.method.c_str(), shown.c_str(), r.status, ms);
        }
        return result;
    }

    static MHD_Result headerCollector(void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
        std::string name = key ? key : "";
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        headers->emplace_back(std::move(name), value ? value : "");
        return MHD_YES;
    }

    static std::string clientAddress(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (!info || !info->client_addr) return "unknown";
        char text[INET6_ADDRSTRLEN] = "unknown";
        const sockaddr* sa = info->client_addr;
        if (sa->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
        else if (sa->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
        return text;
    }

    static MHD_Result access(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                             const char* upload, size_t* uploadSize, void** conCls) {
        auto* server = static_cast<HttpServer*>(cls);
        auto* holder = static_cast<ExchangePtr*>(*conCls);
        if (!holder) return MHD_NO;
        ExchangePtr ex = *holder;
        if (!ex->headersSeen) {
            ex->headersSeen = true;
            ex->method = method;
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                             MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length && std::strtoull(length, nullptr, 10) > server->m_options.maxBody) {
                Response r = failure(Failure::TooLarge);
                return send(server, *ex, r);
            }
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body that grows past the limit without announcing its length: drop the connection.
            if (ex->body.size() + *uploadSize > server->m_options.maxBody) return MHD_NO;
            ex->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (ex->started) {
            // Resumed: the handler's answer is ready.
            std::lock_guard<std::mutex> lock(ex->mutex);
            if (!ex->ready) return MHD_YES;
            return send(server, *ex, *ex->ready);
        }
        ex->started = true;
        ex->begun = std::chrono::steady_clock::now();
        server->m_running.fetch_add(1);

        Request request;
        request.method = method;
        request.target = ex->target;
        auto parsed = parseTarget(ex->target);
        if (!parsed) {
            Response r = failure(Failure::BadRequest, "malformed request target");
            return send(server, *ex, r);
        }
        request.parsed = std::move(*parsed);
        MHD_get_connection_values(connection, MHD_HEADER_KIND, headerCollector, &request.headers);
        request.body = std::move(ex->body);
        request.clientAddress = clientAddress(connection);

        server->m_api.handle(request, [ex](Response r) {
            std::lock_guard<std::mutex> lock(ex->mutex);
            if (ex->ready) return;
            ex->ready = std::move(r);
            if (ex->suspended) {
                ex->suspended = false;
                MHD_resume_connection(ex->connection);
            }
        });
        std::lock_guard<std::mutex> lock(ex->mutex);
        if (ex->ready) return send(server, *ex, *ex->ready);
        MHD_suspend_connection(connection);
        ex->suspended = true;
        return MHD_YES;
    }
};

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const HttpOptions& options, std::string& error) {
    m_options = options;
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Callbacks::access, this, MHD_OPTION_LISTEN_SOCKET,
                                options.listenFd, MHD_OPTION_THREAD_POOL_SIZE, options.threads,
                                MHD_OPTION_CONNECTION_TIMEOUT, options.timeoutSeconds,
                                MHD_OPTION_CONNECTION_MEMORY_LIMIT, options.connectionMemory,
                                MHD_OPTION_CONNECTION_LIMIT, options.connectionLimit, MHD_OPTION_URI_LOG_CALLBACK,
                                &Callbacks::uriLog, this, MHD_OPTION_UNESCAPE_CALLBACK, &Callbacks::noUnescape, this,
                                MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
                                &Callbacks::connectionNotice, this, MHD_OPTION_END);
    if (!m_daemon) {
        error = "cannot start the HTTP server";
        return false;
    }
    return true;
}

void HttpServer::quiesce() {
    if (!m_daemon) return;
    MHD_socket fd = MHD_quiesce_daemon(m_daemon);
    if (fd != MHD_INVALID_SOCKET) close(fd);
}

void HttpServer::waitIdle(int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_running.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void HttpServer::stop() {
    if (m_daemon) MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

}  // namespace svc
