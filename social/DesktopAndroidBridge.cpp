/*
 * Answers the game's Android requests on a desktop machine. Sign-in, sign-out and friend list
 * requests queue a fixed answer through later(), which reaches the screens by the same callback
 * functions the device uses. Web addresses and yes/no questions go to the platform services, while
 * isConnected splits an address with hostAndPort and tries it with canConnect before it returns.
 */
#include "social/DesktopAndroidBridge.h"

#include "cloud/CloudAPI.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/BuildSettings.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "platform/Services.h"
#include "social/FBCallbacks.h"

namespace {

// How long the connectivity check waits for the service to accept.
constexpr int kConnectTimeoutMs = 1500;

// Host and port of "scheme://host[:port]/..."; false when the address has no host.
bool hostAndPort(const std::string& url, std::string& host, std::string& port) {
    size_t start = url.find("://");
    if (start == std::string::npos) return false;
    const std::string scheme = url.substr(0, start);
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    // Drops any user part before the host, so "me@box:8080" leaves "box:8080".
    if (at != std::string::npos) authority = authority.substr(at + 1);
    size_t colon = authority.rfind(':');
    // Brackets are handled before the plain colon split, since the address inside holds colons
    // itself: "[::1]:90" gives host "::1" and port "90".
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
    // Covers both a missing port and a colon with nothing after it.
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    return !host.empty();
}

bool canConnect(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        // Non-blocking, so connect returns at once and poll can bound the wait. Close-on-exec
        // keeps programs started by the game from inheriting the socket.
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // The limit applies to each address in turn: a name with two addresses that stay
            // silent costs about 3 seconds. A timeout returns 0 and moves on to the next address.
            if (::poll(&p, 1, kConnectTimeoutMs) == 1) {
                int error = 0;
                socklen_t len = sizeof error;
                // A socket turns writable when the connection fails too, so SO_ERROR has to tell
                // success from a refusal.
                ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            }
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

}  // namespace

// Allocated once and never deleted, so it stays usable while other static objects are destroyed at
// exit.
DesktopAndroidBridge& DesktopAndroidBridge::instance() {
    static DesktopAndroidBridge* bridge = new DesktopAndroidBridge();
    return *bridge;
}

DesktopAndroidBridge::DesktopAndroidBridge() {}

void DesktopAndroidBridge::later(std::function<void()> answer) {
    static unsigned counter = 0;
    // The growing number gives each answer a key of its own ("desktop_bridge_1",
    // "desktop_bridge_2"), so two that wait together do not share one.
    tvo::Director::getInstance()->getScheduler()->schedule(
        [answer = std::move(answer)](float) { answer(); }, nullptr, "desktop_bridge_" + std::to_string(++counter), 0,
        0, 0, false);
}

void DesktopAndroidBridge::openActiveSession() { loginToFacebook(); }

void DesktopAndroidBridge::loginToFacebook() {
    tvo::log("BRIDGE: Facebook sign-in is not offered on the desktop");
    // The false answer reaches the registered screen as code 9, as a failed sign-in on the device
    // does.
    later([] { loginFacebookCallback(false); });
}

void DesktopAndroidBridge::logoutFromFacebook() {
    // Nobody can be signed in to Facebook here, so signing out always succeeds.
    later([] { logoutFacebookCallback(true); });
}

void DesktopAndroidBridge::getFriendList() {
    // The screen gets result 0 with an empty list, so a request here still ends in an answer.
    later([] { getFriendListCallback(false, {}); });
}

void DesktopAndroidBridge::openURL(const std::string& url) { tvo::platform::services().urlOpener->open(url); }

// Blocks the calling thread for the name lookup and the connection attempts. An address that
// cannot be split counts as not connected, with no network use.
bool DesktopAndroidBridge::isConnected() {
    std::string host, port;
    // By default the service the cloud client talks to now (the run-time address may differ from
    // the build's).
    const std::string url = m_connectivityUrl.empty() ? cloud::CloudAPI::baseUrl() : m_connectivityUrl;
    return hostAndPort(url, host, port) && canConnect(host, port);
}

void DesktopAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    // The dialog reports just yes or no, so the lambda carries the kind along for the hub to know
    // which question was answered. The dialog pointer is used without a null test: one must be
    // installed first.
    tvo::platform::services().yesNoDialog->show(message, title, kind,
                                                [kind](bool yes) { yesNoDialogCallback(yes, kind); });
}
