// The state of the headless runtime as JSON: the running scene tree (class, tag, name, world
// position, world bounding box, visible, opacity, label text, texture file), the settings store,
// the recorders' logs (sounds, messages, dialogs, analytics, URLs) and the HTTP request log.
// Later code adds its own top-level sections with registerSection.
#pragma once

#include <functional>
#include <string>

struct cJSON;

namespace tvo {
class Node;
}

namespace tvo::runtime {

class StateDump {
public:
    // The whole dump; `pretty` indents it.
    static std::string toJson(bool pretty = true);
    // Caller owns the result (cJSON_Delete).
    static cJSON* build();
    static cJSON* nodeToJson(const Node* node);

    // Adds a top-level member `name` produced by `section` (the callee returns a new cJSON item,
    // which the dump takes over). Registering a name again replaces it.
    static void registerSection(const std::string& name, std::function<cJSON*()> section);
    static void unregisterSection(const std::string& name);
};

}  // namespace tvo::runtime
