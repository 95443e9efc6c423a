/*
 * Builds a JSON snapshot of the running game and turns it into text. The builder gathers the
 * director's counters, the node tree from the running scene down, the stored settings, the
 * recorded platform calls, the HTTP log and the missing file names, then adds the sections
 * registered by other code. Each helper returns a new cJSON tree that its caller attaches to a
 * larger one, so deleting the root frees everything. Registered sections live in one map shared by
 * the whole process and are called anew for every dump.
 */
#include "runtime/script/StateDump.h"

#include <cJSON.h>

#include <cmath>
#include <map>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingMessageBox.h"
#include "platform/recording/RecordingTextInput.h"
#include "platform/recording/RecordingUrlOpener.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/script/NodeSelector.h"

namespace tvo::runtime {

namespace {

// The map is made on first use, so code that registers during static initialization does not
// depend on the order in which source files are initialized. Being sorted, it also gives the
// sections the same order in every dump.
std::map<std::string, std::function<cJSON*()>>& sections() {
    static std::map<std::string, std::function<cJSON*()>> s;
    return s;
}

// Rounded to 1/1000 so dumps stay readable and stable.
double rounded(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

// The caller owns the returned array until it attaches it to a parent; the same holds for the
// other helpers here.
cJSON* pointJson(Vec2 p) {
    cJSON* a = cJSON_CreateArray();
    cJSON_AddItemToArray(a, cJSON_CreateNumber(rounded(p.x)));
    cJSON_AddItemToArray(a, cJSON_CreateNumber(rounded(p.y)));
    return a;
}

cJSON* rectJson(const Rect& r) {
    cJSON* a = cJSON_CreateArray();
    for (float v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
        cJSON_AddItemToArray(a, cJSON_CreateNumber(rounded(v)));
    return a;
}

// Each call becomes an object such as {"call": "play", "args": ["a"]}, in log order; the args
// array is there even when empty.
cJSON* callLogJson(const platform::CallLog& log) {
    cJSON* a = cJSON_CreateArray();
    for (const auto& call : log.calls()) {
        cJSON* c = cJSON_CreateObject();
        cJSON_AddStringToObject(c, "call", call.method.c_str());
        // The AddArrayToObject form creates the array already attached, so it must not be added
        // again, unlike items made with a Create call.
        cJSON* args = cJSON_AddArrayToObject(c, "args");
        for (const auto& arg : call.args) cJSON_AddItemToArray(args, cJSON_CreateString(arg.c_str()));
        cJSON_AddItemToArray(a, c);
    }
    return a;
}

cJSON* settingsJson() {
    cJSON* o = cJSON_CreateObject();
    for (const auto& [key, value] : UserDefault::getInstance()->allValues()) {
        cJSON* item;
        // The stored type picks the JSON type, so a bool stays true or false and does not become a
        // number.
        if (auto* b = std::get_if<bool>(&value))
            item = cJSON_CreateBool(*b);
        else if (auto* i = std::get_if<int>(&value))
            item = cJSON_CreateNumber(*i);
        else if (auto* d = std::get_if<double>(&value))
            item = std::isfinite(*d)
                       ? cJSON_CreateNumber(*d)
                       : cJSON_CreateString(UserDefault::getInstance()->getStringForKey(key.c_str()).c_str());
        else
            item = cJSON_CreateString(std::get<std::string>(value).c_str());
        cJSON_AddItemToObject(o, key.c_str(), item);
    }
    return o;
}

cJSON* platformJson() {
    // The state comes from the recording versions of the platform services, so a dump shows what
    // the game asked of the platform.
    const platform::Recorders& rec = platform::recorders();
    cJSON* o = cJSON_CreateObject();

    cJSON* audio = cJSON_AddObjectToObject(o, "audio");
    cJSON_AddStringToObject(audio, "music", rec.audio->currentMusic().c_str());
    cJSON_AddBoolToObject(audio, "musicPlaying", rec.audio->isBackgroundMusicPlaying());
    cJSON_AddNumberToObject(audio, "musicVolume", rounded(rec.audio->getBackgroundMusicVolume()));
    cJSON_AddNumberToObject(audio, "effectsVolume", rounded(rec.audio->getEffectsVolume()));
    cJSON_AddItemToObject(audio, "calls", callLogJson(rec.audio->log()));

    cJSON* messages = cJSON_AddArrayToObject(o, "messages");
    for (const auto& m : rec.messageBox->shown()) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "title", m.title.c_str());
        cJSON_AddStringToObject(item, "message", m.message.c_str());
        cJSON_AddItemToArray(messages, item);
    }

    cJSON* dialogs = cJSON_AddObjectToObject(o, "dialogs");
    cJSON* pending = cJSON_AddArrayToObject(dialogs, "pending");
    // Only dialogs still waiting for an answer are listed here; the log added after them is
    // separate.
    for (const auto& d : rec.yesNoDialog->pending()) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "title", d.title.c_str());
        cJSON_AddStringToObject(item, "message", d.message.c_str());
        cJSON_AddNumberToObject(item, "kind", d.kind);
        cJSON_AddItemToArray(pending, item);
    }
    cJSON_AddItemToObject(dialogs, "calls", callLogJson(rec.yesNoDialog->log()));

    cJSON_AddItemToObject(o, "analytics", callLogJson(rec.analytics->log()));
    cJSON* urls = cJSON_AddArrayToObject(o, "urls");
    for (const auto& u : rec.urlOpener->opened()) cJSON_AddItemToArray(urls, cJSON_CreateString(u.c_str()));
    return o;
}

cJSON* httpJson() {
    cJSON* a = cJSON_CreateArray();
    // Reads the log of the shared client only, so requests made on a separate HttpClient object do
    // not appear.
    for (const auto& e : HttpClient::getInstance()->requestLog()) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "method", e.method.c_str());
        cJSON_AddStringToObject(item, "url", e.url.c_str());
        cJSON_AddStringToObject(item, "tag", e.tag.c_str());
        cJSON_AddItemToArray(a, item);
    }
    return a;
}

}  // namespace

cJSON* StateDump::nodeToJson(const Node* node) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddStringToObject(o, "class", className(node).c_str());
    cJSON_AddNumberToObject(o, "tag", node->getTag());
    if (!node->getName().empty()) cJSON_AddStringToObject(o, "name", node->getName().c_str());
    Node* parent = node->getParent();
    // A node's position is relative to its parent, so the parent converts it to world space. A
    // node without a parent, such as the scene, uses its position as it is.
    Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    cJSON_AddItemToObject(o, "position", pointJson(world));
    cJSON_AddItemToObject(o, "box", rectJson(node->worldBoundingBox()));
    cJSON_AddBoolToObject(o, "visible", node->isVisible());
    cJSON_AddNumberToObject(o, "opacity", node->getOpacity());
    cJSON_AddNumberToObject(o, "z", node->getZOrder());
    if (auto* ttf = dynamic_cast<const LabelTTF*>(node)) cJSON_AddStringToObject(o, "text", ttf->getString().c_str());
    if (auto* bm = dynamic_cast<const LabelBMFont*>(node)) cJSON_AddStringToObject(o, "text", bm->getString().c_str());
    if (auto* box = dynamic_cast<const EditBox*>(node))
        // A password is shown as the bullets the box draws, never in clear.
        cJSON_AddStringToObject(o, "text", box->isPassword() ? box->displayedText().c_str() : box->getText().c_str());
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        Texture2D* texture = sprite->getTexture();
        // A sprite without a texture gets an empty path, so the key is present for every sprite.
        cJSON_AddStringToObject(o, "texture", texture ? texture->getPath().c_str() : "");
    }
    if (auto* item = dynamic_cast<const MenuItem*>(node)) {
        cJSON_AddBoolToObject(o, "enabled", item->isEnabled());
        cJSON_AddBoolToObject(o, "selected", item->isSelected());
    }
    // Leaf nodes get no "children" key, which keeps the dump shorter; a reader must treat a
    // missing key as no children.
    if (node->getChildrenCount() > 0) {
        cJSON* children = cJSON_AddArrayToObject(o, "children");
        for (const Node* child : node->getChildren()) cJSON_AddItemToArray(children, nodeToJson(child));
    }
    return o;
}

// The caller owns the returned tree and must free it with cJSON_Delete, as toJson does.
cJSON* StateDump::build() {
    Director* director = Director::getInstance();
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "frame", double(director->getFrameCount()));
    cJSON_AddNumberToObject(root, "time", std::round(director->getTotalTime() * 1000.0) / 1000.0);
    cJSON_AddBoolToObject(root, "paused", director->isPaused());
    Scene* scene = director->getRunningScene();
    // The key is written as null when no scene is running, so readers can rely on it being there.
    if (scene)
        cJSON_AddItemToObject(root, "scene", nodeToJson(scene));
    else
        cJSON_AddNullToObject(root, "scene");
    cJSON_AddItemToObject(root, "settings", settingsJson());
    cJSON_AddItemToObject(root, "platform", platformJson());
    cJSON_AddItemToObject(root, "http", httpJson());
    cJSON* missing = cJSON_AddArrayToObject(root, "missingFiles");
    for (const auto& name : FileUtils::getInstance()->missingNames())
        cJSON_AddItemToArray(missing, cJSON_CreateString(name.c_str()));
    for (const auto& [name, section] : sections()) {
        cJSON* item = section ? section() : nullptr;
        // An empty function or a null result is written as null. The root takes ownership of the
        // item, so a section must return a newly made tree on each call. cJSON appends without
        // replacing, so a section's name should differ from the keys used above.
        cJSON_AddItemToObject(root, name.c_str(), item ? item : cJSON_CreateNull());
    }
    return root;
}

std::string StateDump::toJson(bool pretty) {
    cJSON* root = build();
    char* text = pretty ? cJSON_Print(root) : cJSON_PrintUnformatted(root);
    // Printing returns null when it fails, and the result is then an empty object. The text is
    // copied before both the buffer and the tree are freed.
    std::string out = text ? text : "{}";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

// Registering a name again replaces its function. Whatever the function captures must stay alive
// until the section is unregistered, since any later dump calls it.
void StateDump::registerSection(const std::string& name, std::function<cJSON*()> section) {
    sections()[name] = std::move(section);
}

// Removing a name that is not registered does nothing.
void StateDump::unregisterSection(const std::string& name) { sections().erase(name); }

}  // namespace tvo::runtime
