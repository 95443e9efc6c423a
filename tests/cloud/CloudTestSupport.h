// Shared pieces of the cloud client tests: the headless runtime whose frame loop delivers the
// completions, a call-and-wait helper bounded in real time, a target that reports its destruction,
// and a free loopback port nothing listens on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "cloud/CloudAPI.h"
#include "cloud/CloudSession.h"
#include "engine/Ref.h"
#include "runtime/host/GameHost.h"
#include "state/BuildSettings.h"

namespace cloudtest {

// Sets *alive to false when destroyed.
class Probe : public tvo::Ref {
public:
    explicit Probe(bool* alive) : m_alive(alive) { *m_alive = true; }
    ~Probe() override { *m_alive = false; }

private:
    bool* m_alive;
};

// A port on 127.0.0.1 that was free a moment ago and has no listener.
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The engine without the game, a fresh writable directory (so a fresh session), the build's keys.
class ClientRuntime {
public:
    explicit ClientRuntime(const std::string& baseUrl) : m_previousUrl(tvo::cloud::CloudAPI::baseUrl()) {
        tvo::runtime::GameHost::Options options;
        options.bootGame = false;
        m_host = std::make_unique<tvo::runtime::GameHost>(options);
        tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
        tvo::cloud::CloudAPI::setBaseUrl(baseUrl);
        tvo::cloud::CloudAPI::resetForTesting();
    }
    ~ClientRuntime() {
        m_host.reset();
        tvo::cloud::CloudAPI::setBaseUrl(m_previousUrl);
        tvo::cloud::CloudAPI::resetForTesting();
    }

    tvo::runtime::GameHost& host() { return *m_host; }

    // Steps frames until `done` holds (at most 30 s of real time).
    bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            m_host->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool drain() {
        return stepUntil([] { return tvo::cloud::CloudAPI::pendingCalls() == 0; });
    }

    // Makes one call and runs frames until its completion has run; status -1 if it never did.
    tvo::cloud::CloudResponse run(const std::function<void(tvo::cloud::Completion)>& issue) {
        std::optional<tvo::cloud::CloudResponse> got;
        issue([&got](const tvo::cloud::CloudResponse& r) { got = r; });
        if (!stepUntil([&got] { return got.has_value(); })) {
            tvo::cloud::CloudResponse none;
            none.statusCode = -1;
            return none;
        }
        return *got;
    }

private:
    std::string m_previousUrl;
    std::unique_ptr<tvo::runtime::GameHost> m_host;
};

}  // namespace cloudtest
