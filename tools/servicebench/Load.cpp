/*
 * Sends signed HTTP requests to a service on loopback and times each unit of work against a fixed
 * schedule. signedRequest builds the bytes, Connection carries them over one reused socket, and
 * runLoad starts the threads, hands each its own Connection and latency list, and merges the lists
 * after the join. The threads share two atomics, the failure count and the time of the last
 * finish, so recording a result takes no lock. The caller's work function joins the two halves: it
 * builds requests and calls exchange on the connection it is given.
 */
#include "Load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "protocol/RequestSignature.h"

namespace bench {

namespace {

int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The deadline is absolute, so a sleep cut short by a signal just resumes towards the same moment,
// and a time already past returns at once. clock_nanosleep returns its error code directly instead
// of setting errno.
void sleepUntilNs(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

std::string secret() {
    std::string hex = TORVALO_CLOUD_SECRET_KEY, out(32, '\0');
    size_t len = 0;
    sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), 32, hex.data(), hex.size(), nullptr, &len, nullptr);
    return out;
}

}  // namespace

Connection::~Connection() {
    if (m_fd >= 0) close(m_fd);
}

bool Connection::open() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(m_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    // Without TCP_NODELAY a small write could be held back until earlier data is acknowledged, and
    // that wait would be counted as service latency.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool Connection::exchange(const std::string& request, int& status, std::string& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_fd < 0 && !open()) return false;
        bool sent = send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
        m_buffer.clear();
        size_t headerEnd = std::string::npos, total = 0;
        while (sent) {
            char chunk[16384];
            ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            m_buffer.append(chunk, static_cast<size_t>(n));
            // The header is parsed once, when its blank line has arrived; later chunks just grow
            // the buffer until it holds total bytes.
            if (headerEnd == std::string::npos) {
                headerEnd = m_buffer.find("\r\n\r\n");
                if (headerEnd == std::string::npos) continue;
                // Our own service always answers with a Content-Length.
                std::string head = m_buffer.substr(0, headerEnd);
                for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t cl = head.find("content-length:");
                // A header that ends at offset 120 with a length of 50 gives 120 + 4 + 50 = 174
                // bytes. 15 is the length of the lower-case label, and strtoul skips the blank
                // after it.
                total = headerEnd + 4 +
                        (cl == std::string::npos ? 0 : std::strtoul(head.c_str() + cl + 15, nullptr, 10));
                // Skips the nine characters of "HTTP/1.1 " to land on the status code.
                status = std::atoi(m_buffer.c_str() + 9);
            }
            if (m_buffer.size() >= total) {
                body = m_buffer.substr(headerEnd + 4, total - headerEnd - 4);
                return true;
            }
        }
        close(m_fd);
        m_fd = -1;  // the service closed a kept-alive connection: open a new one once
    }
    return false;
}

std::string signedRequest(const std::string& method, const std::string& target, const std::string& body,
                          const std::string& token, const std::string& extraHeader) {
    // Decoded on first use; the language initializes a local static once even when several load
    // threads arrive together.
    static const std::string key = secret();
    std::string time = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    std::string nonce = tvo::protocol::RequestSignature::newNonce();
    std::string signature = tvo::protocol::RequestSignature::sign(key, method, target, time, nonce, body);
    // extraHeader must bring its own CRLF, because the next header or the closing blank line is
    // appended straight after it.
    std::string r = method + " " + target +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Torvalo-Key: " TORVALO_CLOUD_API_KEY "\r\nX-Torvalo-Time: " +
                    time + "\r\nX-Torvalo-Nonce: " + nonce + "\r\nX-Torvalo-Signature: " + signature +
                    "\r\nAuthorization: Bearer " + token + "\r\n" + extraHeader;
    if (!body.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

LoadResult runLoad(int port, double rate, double seconds, int connections,
                   const std::function<bool(uint64_t, Connection&)>& work) {
    uint64_t total = static_cast<uint64_t>(rate * seconds);
    // Sized before the threads start, so the reference each thread takes to its own list stays
    // valid.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
    std::atomic<uint64_t> failed{0};
    std::atomic<int64_t> lastDone{0};
    int64_t start = monotonicNs() + 200000000;  // 0.2 s to let every thread get ready
    double stepNs = 1e9 / rate;
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            Connection conn(port);
            auto& mine = latencies[static_cast<size_t>(c)];
            // A rate the service cannot carry would queue for ever: stop sending at twice the step's length.
            int64_t stopSending = start + static_cast<int64_t>(2 * seconds * 1e9);
            // Units are dealt out in advance: with 32 connections, thread 3 does 3, 35, 67 and so
            // on. A slow unit delays the later ones of its own thread.
            for (uint64_t i = static_cast<uint64_t>(c); i < total; i += static_cast<uint64_t>(connections)) {
                // At 5000 a second stepNs is 200000, so unit 10 is due 2 ms after start.
                int64_t due = start + static_cast<int64_t>(static_cast<double>(i) * stepNs);
                if (monotonicNs() > stopSending) break;
                if (monotonicNs() < due) sleepUntilNs(due);
                bool ok = work(i, conn);
                int64_t now = monotonicNs();
                if (!ok) failed.fetch_add(1);
                mine.push_back(static_cast<double>(now - due) / 1e6);
                int64_t prev = lastDone.load();
                // A failed exchange reloads prev, so the loop ends as soon as another thread has
                // stored a later time.
                while (now > prev && !lastDone.compare_exchange_weak(prev, now)) {
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    r.offered = rate;
    r.done = all.size();
    r.failed = failed.load();
    if (!all.empty()) {
        auto at = [&](double q) {
            // With 200 samples, 0.50 reads index 100 of the sorted list.
            return all[std::min(all.size() - 1, static_cast<size_t>(q * static_cast<double>(all.size())))];
        };
        r.p50 = at(0.50);
        r.p99 = at(0.99);
        r.p999 = at(0.999);
        r.max = all.back();
        // Divides by the time from the scheduled start to the last finish, so a tail that runs
        // late lowers the rate.
        r.achieved = static_cast<double>(all.size()) / (static_cast<double>(lastDone.load() - start) / 1e9);
    }
    return r;
}

}  // namespace bench
