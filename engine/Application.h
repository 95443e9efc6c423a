// The application life cycle the game implements. The one instance constructed registers itself;
// hosts reach it through getInstance().
#pragma once

#include <string>

namespace tvo {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The host is closing the application: the last moment to write what must outlive the run.
    virtual void applicationWillTerminate() = 0;
    // The title a front end gives its window or page now (asked every frame; keep it cheap). Empty:
    // the front end keeps its own.
    virtual std::string windowTitle() const { return {}; }

    // The registered application (the most recently constructed live one), or nullptr.
    static Application* getInstance();
};

}  // namespace tvo
