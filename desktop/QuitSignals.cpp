#include "desktop/QuitSignals.h"

#include <csignal>

namespace tvo::desktop {

namespace {

volatile std::sig_atomic_t g_received = 0;

extern "C" void noteQuitSignal(int signo) { g_received = signo; }

}  // namespace

void QuitSignals::install() {
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress (a poll for the network) returns early.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int QuitSignals::received() { return int(g_received); }

void QuitSignals::clear() { g_received = 0; }

}  // namespace tvo::desktop
