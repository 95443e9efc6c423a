/*
 * Talks to a service on the loopback address over bare sockets, so a test decides exactly which
 * bytes are sent and sees when the connection closes. One call sends a whole request and gathers
 * what comes back; the other sends a head byte by byte and times how long the service allows it.
 * Answers are told apart by searching for "HTTP/1.1 ", so a body must not contain that text.
 */
#include "server/support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace servertest {

namespace {

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

int RawAnswer::status() const {
    // The prefix is nine characters long, so the number is read from offset 9. No answer, or one
    // that starts differently, gives 0.
    if (bytes.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
    return std::atoi(bytes.c_str() + 9);
}

size_t RawAnswer::answers() const {
    size_t n = 0;
    for (size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1)) ++n;
    return n;
}

std::string RawAnswer::body() const {
    size_t start = bytes.find("\r\n\r\n");
    if (start == std::string::npos) return "";
    size_t end = bytes.find("HTTP/1.1 ", start);
    // Only the first answer's body: with the blank line at 40 and the next answer at 60, it takes
    // 16 bytes from 44.
    return bytes.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
}

RawAnswer rawExchange(int port, const std::string& request, int waitMs) {
    RawAnswer answer;
    int fd = connectTo(port);
    if (fd < 0) return answer;
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the service may close before it has read everything
        sent += static_cast<size_t>(n);
    }
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // waitMs limits each silence, not the whole exchange. Running out of it leaves `closed`
        // false, which means the service kept the connection open.
        if (poll(&p, 1, waitMs) <= 0) break;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            answer.closed = true;
            break;
        }
        answer.bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return answer;
}

// Milliseconds until the service closed the connection, -1 if it took the whole head, 0 if
// connecting failed.
long dripHead(int port, const std::string& head, int gapMs) {
    int fd = connectTo(port);
    if (fd < 0) return 0;
    auto begun = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count());
    };
    long closedAfter = -1;
    for (char c : head) {
        pollfd p{fd, POLLIN, 0};
        // The poll is also the pause between bytes, and it ends early when the service closes.
        // Peeking tells a close from an early answer without consuming it.
        if (poll(&p, 1, gapMs) > 0) {
            char byte;
            if (recv(fd, &byte, 1, MSG_PEEK) <= 0) {
                closedAfter = elapsed();
                break;
            }
        }
        if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) {
            closedAfter = elapsed();
            break;
        }
    }
    close(fd);
    return closedAfter;
}

}  // namespace servertest
