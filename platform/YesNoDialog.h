// A question with yes and no buttons. show() returns at once; the answer comes later through the
// callback, on the main thread, between frames.
#pragma once

#include <functional>
#include <string>

namespace tvo::platform {

class YesNoDialog {
public:
    virtual ~YesNoDialog() = default;
    // `kind` is the caller's number for which question this is (passed through to the host).
    virtual void show(const std::string& message, const std::string& title, int kind,
                      std::function<void(bool yes)> answer) = 0;
};

}  // namespace tvo::platform
