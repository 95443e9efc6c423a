// An open-loop load generator: request i is due at start + i / rate, whatever happened to the ones
// before it, and its latency is measured from that scheduled time, so a slow answer (and the queue it
// causes behind it) shows in the figures instead of lowering the rate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One keep-alive HTTP/1.1 connection to the service on loopback.
class Connection {
public:
    explicit Connection(int port) : m_port(port) {}
    ~Connection();
    // Sends one request and reads its answer; false when the connection failed.
    bool exchange(const std::string& request, int& status, std::string& body);

private:
    bool open();
    int m_port;
    int m_fd = -1;
    std::string m_buffer;
};

// A signed request as the game sends it.
std::string signedRequest(const std::string& method, const std::string& target, const std::string& body,
                          const std::string& token, const std::string& extraHeader = "");

struct LoadResult {
    double offered = 0, achieved = 0;
    uint64_t done = 0, failed = 0;
    double p50 = 0, p99 = 0, p999 = 0, max = 0;  // milliseconds from the scheduled time
};

// Runs `work(i, connection)` for i = 0 .. rate*seconds-1 on `connections` threads; work returns false
// for a failed unit (wrong status). Units not started within twice `seconds` are left out, so an
// overloaded step ends; `achieved` counts what was done.
LoadResult runLoad(int port, double rate, double seconds, int connections,
                   const std::function<bool(uint64_t, Connection&)>& work);

}  // namespace bench
