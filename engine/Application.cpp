/*
 * Keeps a stack-like list of live applications, so that destroying the newest makes the previous
 * one current again.
 */
#include "engine/Application.h"

#include <algorithm>
#include <vector>

namespace tvo {

namespace {
std::vector<Application*>& registry() {
    // Built on first use, so even a global Application can register during static initialization.
    static std::vector<Application*> apps;
    return apps;
}
}  // namespace

Application::Application() { registry().push_back(this); }

Application::~Application() {
    auto& apps = registry();
    apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
}

Application* Application::getInstance() { return registry().empty() ? nullptr : registry().back(); }

}  // namespace tvo
