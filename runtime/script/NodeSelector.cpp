/*
 * Finds one node of a scene tree from a selector string. The part before the first colon picks the
 * way to search: a walk down by child tags, or a depth-first search that compares names or dynamic
 * type names. The overload without a root starts from the running scene, and a null root is
 * reported as having no running scene. Failures return nullptr and put a message in the caller's
 * string if one was passed.
 */
#include "runtime/script/NodeSelector.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace tvo::runtime {

namespace {

// Tests the node itself before its children, so the root can match, and a match deep under the
// first child wins over a later sibling.
Node* depthFirst(Node* node, const std::function<bool(Node*)>& match) {
    if (match(node)) return node;
    for (Node* child : node->getChildren())
        if (Node* found = depthFirst(child, match)) return found;
    return nullptr;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string className(const Node* node) {
    if (!node) return "";
    const char* mangled = typeid(*node).name();
    int status = 0;
    // The demangler allocates the buffer it returns, so it is freed below once copied; when it
    // fails, the raw mangled name is used instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Node* findNode(Node* root, const std::string& selector, std::string* error) {
    if (!root) {
        setError(error, "no running scene");
        return nullptr;
    }
    size_t colon = selector.find(':');
    if (colon == std::string::npos) {
        setError(error, "selector '" + selector + "' is not tag:, name: or class:");
        return nullptr;
    }
    std::string kind = selector.substr(0, colon), value = selector.substr(colon + 1);
    Node* found = nullptr;
    if (kind == "tag") {
        found = root;
        size_t pos = 0;
        // Each round takes one tag and steps down one level: "1/5/13" looks up 1, then 5, then 13.
        // The <= lets an empty last part through to the check, so "1/" and an empty path are
        // reported as bad tags.
        while (found && pos <= value.size()) {
            size_t slash = value.find('/', pos);
            std::string part = value.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            char* end = nullptr;
            long tag = std::strtol(part.c_str(), &end, 10);
            if (part.empty() || *end != 0) {
                setError(error, "bad tag '" + part + "' in '" + selector + "'");
                return nullptr;
            }
            found = found->getChildByTag(int(tag));
            if (slash == std::string::npos) break;
            pos = slash + 1;
        }
    } else if (kind == "name") {
        found = depthFirst(root, [&](Node* n) { return n->getName() == value; });
    } else if (kind == "class") {
        found = depthFirst(root, [&](Node* n) { return className(n) == value; });
    } else {
        setError(error, "selector '" + selector + "' is not tag:, name: or class:");
        return nullptr;
    }
    if (!found) setError(error, "no node matches '" + selector + "'");
    return found;
}

Node* findNode(const std::string& selector, std::string* error) {
    return findNode(Director::getInstance()->getRunningScene(), selector, error);
}

}  // namespace tvo::runtime
