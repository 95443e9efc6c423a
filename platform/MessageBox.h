// A message shown to the player; it never blocks the frame loop.
#pragma once

#include <string>

namespace tvo::platform {

class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& message, const std::string& title) = 0;
};

}  // namespace tvo::platform
