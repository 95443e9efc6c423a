// Opens web addresses with the desktop's opener program, started directly (no shell), so an
// address can never become a command.
#pragma once

#include <string>
#include <vector>

#include "platform/UrlOpener.h"

namespace tvo::desktop {

class SystemUrlOpener : public platform::UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : m_program(std::move(program)) {}
    ~SystemUrlOpener() override;

    void open(const std::string& url) override;
    // Collects finished opener processes (called once a frame).
    void reap();

    // Only http and https addresses without control characters or spaces are handed on.
    static bool isOpenable(const std::string& url);
    size_t runningCount() const { return m_children.size(); }

private:
    std::string m_program;
    std::vector<int> m_children;  // pids
};

}  // namespace tvo::desktop
