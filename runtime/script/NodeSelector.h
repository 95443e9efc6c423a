// Finding nodes of the running scene for scripts and tests.
//
// Selectors: "tag:1/5/13" (a path of child tags from the running scene), "name:NAME" and
// "class:CLASSNAME" (the first depth-first match, the scene included; class names come from the
// dynamic type, demangled, without namespace).
#pragma once

#include <string>

namespace tvo {
class Node;
}

namespace tvo::runtime {

// nullptr when nothing matches or the selector is malformed (`error` says which).
Node* findNode(Node* root, const std::string& selector, std::string* error = nullptr);
// The running scene as root.
Node* findNode(const std::string& selector, std::string* error = nullptr);
// "LabelTTF", "iphoneInGame": the dynamic type's name without namespaces.
std::string className(const Node* node);

}  // namespace tvo::runtime
