// The browser front end: boots the game through runtime::GameHost on the loaded data directory
// and runs one step of it for each animation frame of the page.
#pragma once

#include <memory>
#include <string>

namespace tvo::runtime {
class GameHost;
}

namespace tvo::web {

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Once /data is mounted and loaded and the art pack is at /assets: boots the game. False, with
    // `error` for people, when it cannot.
    bool start(std::string& error);
    // One requestAnimationFrame tick: the whole 1/60 s steps `elapsedSeconds` makes up.
    void frame(double elapsedSeconds);
    void setVisible(bool visible);

private:
    std::unique_ptr<runtime::GameHost> m_host;
    double m_pending = 0;
    bool m_visible = true;
};

}  // namespace tvo::web
