/*
 * Runs the service on libmicrohttpd and turns the library's callbacks into at most one Api call
 * per request. uriLog creates the Exchange, then access is called for the headers, for each piece
 * of the body, and once more when no data is left, which is when the handler runs. If no answer is
 * ready by then, the connection is suspended until the handler's Reply stores one and resumes it,
 * and access is called again to send it. completed ends the request and drops the library's hold
 * on the Exchange. The expected shutdown order is quiesce, waitIdle, stop.
 */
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
#include "server/HeadDeadline.h"
#include "server/Log.h"

namespace svc {

// One request from its first line to its completion; shared with a handler answering later.
struct HttpServer::Exchange {
    HttpServer* server = nullptr;
    MHD_Connection* connection = nullptr;
    std::string target;
    const char* rawTarget = nullptr;  // where the library's request line holds the target
    std::string body;
    // headersSeen and started record how far access has come, since the library calls the same
    // function for every stage of a request.
    bool headersSeen = false;
    bool started = false;
    std::chrono::steady_clock::time_point begun;
    std::string method;
    std::mutex mutex;
    // Once the handler holds its Reply, suspended and ready are touched only under the mutex,
    // because the answer may come from another thread.
    bool suspended = false;
    std::optional<Response> ready;
    bool tooLarge = false;  // the chunked body passed the limit
    // Bytes thrown away, counted from the piece that crossed the limit.
    size_t dropped = 0;
};

namespace {

// An empty failure means the head passed. The message is a plain pointer, so it must be a string
// literal or otherwise outlive the check.
struct HeadCheck {
    std::optional<Failure> failure;
    const char* message = "";
};

// Each header counts its name, its value and 4 bytes more: "Host: a" adds 4 + 1 + 4 = 9.
size_t headerBytes(MHD_Connection* connection) {
    size_t total = 0;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            *static_cast<size_t*>(cls) += std::strlen(key ? key : "") + std::strlen(value ? value : "") + 4;
            return MHD_YES;
        },
        &total);
    return total;
}

// The request head as a whole: a target cut short by a NUL byte (the library's request line holds the
// target up to the version, so a shorter text means a NUL inside it), a head over the limit, and both
// framings of a body at once (a proxy in front may read the other one: request smuggling).
HeadCheck checkHead(MHD_Connection* connection, const std::string& target, const char* rawTarget, const char* version,
                    size_t maxHead) {
    // For "/a" the version starts 3 bytes after the target. With a NUL, as in "/a\0b", the text
    // still measures 2 but the version starts at 5, so the request is refused. The range test
    // limits the comparison to a version pointer that lies shortly after the target.
    if (rawTarget && version && version > rawTarget && version < rawTarget + 4 * maxHead &&
        version != rawTarget + target.size() + 1)
        return {Failure::BadRequest, "NUL byte in the request line"};
    if (target.size() > maxHead) return {Failure::HeadTooLarge, "request line too long"};
    if (headerBytes(connection) > maxHead) return {Failure::HeadTooLarge, "request headers too large"};
    bool length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    bool transfer = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    if (length && transfer) return {Failure::BadRequest, "both Content-Length and Transfer-Encoding"};
    return {};
}

}  // namespace

using ExchangePtr = std::shared_ptr<HttpServer::Exchange>;

struct Callbacks {
    static void* uriLog(void* cls, const char* uri, MHD_Connection* connection) {
        // The library hands this pointer back as *conCls to access and completed. It is a
        // shared_ptr on the heap, so a Reply can hold its own share; completed deletes it.
        auto* holder = new ExchangePtr(std::make_shared<HttpServer::Exchange>());
        (*holder)->server = static_cast<HttpServer*>(cls);
        (*holder)->connection = connection;
        (*holder)->target = uri ? uri : "";
        (*holder)->rawTarget = uri;
        return holder;
    }

    // The service decodes paths and queries itself, from the target exactly as sent (the signature
    // covers it), so the library's decoding is switched off.
    static size_t noUnescape(void*, MHD_Connection*, char* s) { return std::strlen(s); }

    static void connectionNotice(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto* server = static_cast<HttpServer*>(cls);
        // Removes the entry while the descriptor still belongs to this connection.
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server->m_heads->closed(connection);
            return;
        }
        if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info) return;
        int one = 1;
        // Without it every small answer waits on Nagle's algorithm and the peer's delayed ACK.
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        server->m_heads->opened(connection, info->connect_fd);
    }

    static void completed(void* cls, MHD_Connection* connection, void** conCls, MHD_RequestTerminationCode) {
        auto* server = static_cast<HttpServer*>(cls);
        server->m_heads->requestDone(connection);
        auto* holder = static_cast<ExchangePtr*>(*conCls);
        if (!holder) return;
        // Only requests that access marked as started were added to m_running; one refused earlier
        // must not lower the count.
        if ((*holder)->started) server->m_running.fetch_sub(1);
        // Frees the library's share only. A handler that still holds its Reply keeps the Exchange
        // alive.
        delete holder;
        *conCls = nullptr;
    }

    static MHD_Result send(HttpServer* server, HttpServer::Exchange& ex, Response& r) {
        MHD_Response* response;
        if (r.fileFd >= 0) {
            response = MHD_create_response_from_fd64(r.fileSize, r.fileFd);
            // The response object now owns the descriptor and closes it when it is destroyed, so
            // it must not be closed here as well.
            r.fileFd = -1;
        } else {
            // The body is copied because it belongs to a Response that may be gone before the
            // library has finished sending.
            response = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (!response) return MHD_NO;
        // 304 and redirects carry no body and so no type.
        if (!r.contentType.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        MHD_Result result = MHD_queue_response(ex.connection, static_cast<unsigned>(r.status), response);
        // Gives up this function's reference; a queued response stays alive through the library's
        // own.
        MHD_destroy_response(response);
        if (server->m_options.logRequests && ex.started) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ex.begun).count();
            // The first two path segments only: later ones can carry device tokens.
            std::string shown;
            // For "/a/b/c?x=1" the query is cut first, then the path at its third slash, which
            // logs "/a/b". A path with fewer slashes is logged whole.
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
        // Request::header compares names exactly and expects lower case. The cast is needed
        // because tolower is undefined for negative char values.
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

    // An answer after which the connection closes: what follows on it cannot be trusted as a request.
    static MHD_Result refuse(HttpServer* server, HttpServer::Exchange& ex, Failure f, std::string_view message) {
        Response r = failure(f, message);
        r.headers.emplace_back("Connection", "close");
        return send(server, ex, r);
    }

    // MHD_YES lets the request go on and MHD_NO makes the library close the connection. Setting
    // *uploadSize to 0 reports the whole piece as consumed; otherwise the library would offer the
    // rest again.
    static MHD_Result access(void* cls, MHD_Connection* connection, const char*, const char* method,
                             const char* version, const char* upload, size_t* uploadSize, void** conCls) {
        auto* server = static_cast<HttpServer*>(cls);
        auto* holder = static_cast<ExchangePtr*>(*conCls);
        if (!holder) return MHD_NO;
        ExchangePtr ex = *holder;
        if (!ex->headersSeen) {
            ex->headersSeen = true;
            ex->method = method;
            // The head has arrived, so its deadline ends here, before a slow body or handler could
            // be cut by it.
            server->m_heads->headDone(connection);
            HeadCheck check = checkHead(connection, ex->target, ex->rawTarget, version, server->m_options.maxHead);
            if (check.failure) return refuse(server, *ex, *check.failure, check.message);
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                             MHD_HTTP_HEADER_CONTENT_LENGTH);
            // An announced length over the limit is refused before any of the body is read. A
            // chunked body has no such header and is measured as it arrives.
            if (length && std::strtoull(length, nullptr, 10) > server->m_options.maxBody)
                return refuse(server, *ex, Failure::TooLarge, {});
            return MHD_YES;
        }
        if (ex->tooLarge) {
            // The library takes an answer only once the body is in: the rest of a chunked body over the
            // limit is read and dropped (up to a bound, past which the connection is simply closed).
            if (*uploadSize == 0) return refuse(server, *ex, Failure::TooLarge, {});
            ex->dropped += *uploadSize;
            *uploadSize = 0;
            // With the default 256 KiB limit, the connection is closed once more than 1 MiB has
            // been dropped.
            return ex->dropped > 4 * server->m_options.maxBody ? MHD_NO : MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body that grows past the limit without announcing its length (chunked).
            if (ex->body.size() + *uploadSize > server->m_options.maxBody) {
                ex->tooLarge = true;
                ex->dropped = *uploadSize;
                *uploadSize = 0;
                // The part collected so far is of no more use, since this request no longer
                // reaches the handler.
                ex->body = std::string();
                return MHD_YES;
            }
            ex->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (ex->started) {
            // Resumed: the handler's answer is ready.
            std::lock_guard<std::mutex> lock(ex->mutex);
            // Without an answer there is nothing to queue yet.
            if (!ex->ready) return MHD_YES;
            return send(server, *ex, *ex->ready);
        }
        ex->started = true;
        ex->begun = std::chrono::steady_clock::now();
        // Raised together with started and before any return below, so that completed's decrement
        // always matches, even for a malformed target.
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
        // The body can be moved out because later calls stop at the started check and never read
        // it.
        request.body = std::move(ex->body);
        request.clientAddress = clientAddress(connection);

        // The Reply captures the shared pointer by value, so it stays valid after access has
        // returned. It may run inside handle or later on another thread.
        server->m_api.handle(request, [ex](Response r) {
            std::lock_guard<std::mutex> lock(ex->mutex);
            // The first answer wins; a repeated Reply is ignored.
            if (ex->ready) return;
            ex->ready = std::move(r);
            // When the answer comes before the suspension, there is nothing to resume: access
            // finds it in ready and sends it directly.
            if (ex->suspended) {
                ex->suspended = false;
                MHD_resume_connection(ex->connection);
            }
        });
        // Held across both the check and the suspension. A Reply from another thread therefore
        // either stores its answer before the check, or waits and then sees suspended as true.
        // Without the lock, an answer arriving in between would never resume the connection.
        std::lock_guard<std::mutex> lock(ex->mutex);
        if (ex->ready) return send(server, *ex, *ex->ready);
        MHD_suspend_connection(connection);
        ex->suspended = true;
        return MHD_YES;
    }
};

HttpServer::HttpServer(Api& api) : m_api(api) {}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const HttpOptions& options, std::string& error) {
    m_options = options;
    // The watch must exist before the daemon starts, because the first accepted connection already
    // reports to it. With the defaults, a first head gets 10 s and the next one on a kept-alive
    // connection 30 + 10 = 40 s.
    m_heads = std::make_unique<HeadDeadline>(std::chrono::milliseconds(options.headMilliseconds),
                                             std::chrono::seconds(options.timeoutSeconds));
    m_heads->start();
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
    // The port argument of 0 has no effect, since the daemon is given a socket that is already
    // listening. Each callback is followed by this, which comes back as its cls.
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
    // The library stops using the listening socket and returns it, which leaves closing it to the
    // caller.
    MHD_socket fd = MHD_quiesce_daemon(m_daemon);
    if (fd != MHD_INVALID_SOCKET) close(fd);
}

// Polls every 20 ms. Suspended requests count as running, so a long poll can use up the whole
// wait.
void HttpServer::waitIdle(int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_running.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void HttpServer::stop() {
    // The daemon goes first, because its callbacks still use m_heads while connections are being
    // closed. Clearing the pointer makes a second call, such as the destructor's, harmless.
    if (m_daemon) MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    if (m_heads) m_heads->stop();
}

}  // namespace svc
