#include "desktop/SystemUrlOpener.h"

#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/Log.h"

extern char** environ;

namespace tvo::desktop {

SystemUrlOpener::~SystemUrlOpener() {
    // The opener hands the address to a browser and exits; wait for what is still starting.
    for (int pid : m_children) waitpid(pid, nullptr, 0);
}

bool SystemUrlOpener::isOpenable(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    if (url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void SystemUrlOpener::open(const std::string& url) {
    reap();
    if (!isOpenable(url)) {
        log("DESKTOP: not opening '%.80s': only http and https addresses are opened", url.c_str());
        return;
    }
    // argv: the program and the address as one argument; the address starts with a scheme, so it
    // can never be read as an option.
    std::string program = m_program;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log("DESKTOP: cannot start %s: %s", program.c_str(), std::strerror(rc));
        return;
    }
    m_children.push_back(pid);
}

void SystemUrlOpener::reap() {
    for (size_t i = 0; i < m_children.size();) {
        int status = 0;
        pid_t r = waitpid(m_children[i], &status, WNOHANG);
        if (r == m_children[i] || (r < 0 && errno == ECHILD)) {
            m_children.erase(m_children.begin() + long(i));
        } else {
            ++i;
        }
    }
}

}  // namespace tvo::desktop
