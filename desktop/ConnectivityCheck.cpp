#include "desktop/ConnectivityCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tvo::desktop {

// The resolver's request and everything it points at; alive until the lookup is over.
struct ConnectivityCheck::Lookup {
    std::string host, port;
    addrinfo hints{};
    gaicb request{};
};

namespace {

addrinfo streamHints(int flags) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

}  // namespace

ConnectivityCheck::ConnectivityCheck(std::string url) : m_url(std::move(url)) {}

ConnectivityCheck::~ConnectivityCheck() {
    closeSocket();
    if (m_addresses) freeaddrinfo(m_addresses);
    if (m_lookup) {
        // A lookup the resolver is still working on cannot be freed under it; give it a moment,
        // then leave it to the resolver rather than free memory it writes to.
        if (gai_cancel(&m_lookup->request) == EAI_NOTCANCELED) {
            const gaicb* list[] = {&m_lookup->request};
            timespec wait{0, 200 * 1000 * 1000};
            if (gai_suspend(list, 1, &wait) != 0 && gai_error(&m_lookup->request) == EAI_INPROGRESS) return;
        }
        if (m_lookup->request.ar_result) freeaddrinfo(m_lookup->request.ar_result);
        delete m_lookup;
    }
}

bool ConnectivityCheck::hostAndPort(const std::string& url, std::string& host, std::string& port) {
    size_t start = url.find("://");
    if (start == std::string::npos) return false;
    const std::string scheme = url.substr(0, start);
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    size_t colon = authority.rfind(':');
    if (!authority.empty() && authority[0] == '[') {  // [v6]:port
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        port = close + 1 < authority.size() && authority[close + 1] == ':' ? authority.substr(close + 2) : "";
    } else if (colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    } else {
        host = authority;
        port.clear();
    }
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    return !host.empty();
}

void ConnectivityCheck::start() {
    if (isRunning()) return;
    std::string host, port;
    if (!hostAndPort(m_url, host, port)) return finish(false);
    // A numeric address needs no resolver: it is read at once.
    addrinfo hints = streamHints(AI_NUMERICHOST | AI_NUMERICSERV);
    addrinfo* found = nullptr;
    const int numeric = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (numeric == 0) return lookupDone(found);
    if (numeric != EAI_NONAME) return finish(false);

    m_lookup = new Lookup{std::move(host), std::move(port), streamHints(0), {}};
    m_lookup->request.ar_name = m_lookup->host.c_str();
    m_lookup->request.ar_service = m_lookup->port.c_str();
    m_lookup->request.ar_request = &m_lookup->hints;
    gaicb* list[] = {&m_lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete m_lookup;
        m_lookup = nullptr;
        return finish(false);
    }
    m_phase = Phase::LookingUp;
}

void ConnectivityCheck::poll() {
    if (m_phase == Phase::LookingUp) {
        const int status = gai_error(&m_lookup->request);
        if (status == EAI_INPROGRESS) return;
        addrinfo* found = status == 0 ? m_lookup->request.ar_result : nullptr;
        if (status != 0 && m_lookup->request.ar_result) freeaddrinfo(m_lookup->request.ar_result);
        delete m_lookup;
        m_lookup = nullptr;
        if (!found) return finish(false);
        return lookupDone(found);
    }
    if (m_phase != Phase::Connecting) return;
    pollfd p{m_fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1) {
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) return finish(true);
        return connectNext();
    }
    if (std::chrono::steady_clock::now() >= m_deadline) connectNext();
}

void ConnectivityCheck::lookupDone(addrinfo* found) {
    m_addresses = found;
    m_next = found;
    m_phase = Phase::Connecting;
    connectNext();
}

void ConnectivityCheck::connectNext() {
    closeSocket();
    while (m_next) {
        addrinfo* a = m_next;
        m_next = a->ai_next;
        m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (m_fd < 0) continue;
        if (::connect(m_fd, a->ai_addr, a->ai_addrlen) == 0) return finish(true);
        if (errno == EINPROGRESS) {
            m_deadline = std::chrono::steady_clock::now() + m_connectTimeout;
            return;  // poll() sees how it ends
        }
        closeSocket();
    }
    finish(false);
}

void ConnectivityCheck::finish(bool reachable) {
    closeSocket();
    if (m_addresses) freeaddrinfo(m_addresses);
    m_addresses = nullptr;
    m_next = nullptr;
    m_phase = Phase::Idle;
    m_reachable = reachable;
    ++m_finished;
}

void ConnectivityCheck::closeSocket() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace tvo::desktop
