/*
 * Runs driver scripts line by line against a game host. Each line loses its comment, is split into
 * words, and its first word selects a handler from a map that the constructor fills with the
 * built-in commands and other code can extend. A handler gets the remaining words and, for free
 * text, can read the raw rest of the line from the runner. It reports failure through its return
 * value and error string, which the runner turns into a numbered message before stopping the
 * script. Touch commands act on the host, while selector commands first look up a node in the
 * running scene.
 */
#include "runtime/script/ScriptRunner.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "platform/recording/RecordingYesNoDialog.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/NodeSelector.h"
#include "runtime/script/StateDump.h"

namespace tvo::runtime {

namespace {

// The finger id used by tap and drag, apart from the ids scripts use for their own touches.
constexpr int kSelectorFinger = 90;
constexpr double kDefaultDragSeconds = 0.25;

// The scene's main layer: its first child that is a layer, or nullptr.
const Layer* mainLayer(const Scene* scene) {
    // Only direct children are looked at, in the order the scene holds them.
    for (const Node* child : scene->getChildren())
        if (const auto* layer = dynamic_cast<const Layer*>(child)) return layer;
    return nullptr;
}

// The whole text must be a number: "1.5" passes, while "1.5s" and the empty text do not. `out` is
// written even when this returns false, so callers must not use it then.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

bool parseInt(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The limits keep the value well inside int before the cast. A number too big for long is
    // clamped by strtol to its largest value, which is also beyond the limit and so refused.
    if (text.empty() || *end != 0 || v < -1000000000L || v > 1000000000L) return false;
    out = int(v);
    return true;
}

bool needArgs(const std::vector<std::string>& args, size_t min, size_t max, const char* usage, std::string& error) {
    if (args.size() < min || args.size() > max) {
        error = std::string("usage: ") + usage;
        return false;
    }
    return true;
}

// Removes one surrounding pair only; a lone quote character or a quote on one side stays as text.
std::string unquote(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The text after the first `words` words of `text` (words split as tokenize does), quotes removed.
std::string textAfterWords(const std::string& text, size_t words) {
    // With two words to skip, `title string "a  b"` gives `a  b`: the scan passes title and
    // string, skips the blanks, and returns the rest with its inner spacing intact, which joining
    // the split words could not do.
    size_t i = 0, n = text.size();
    for (size_t w = 0; w < words && i < n; ++w) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < n && text[i] == '"') {
            // An unclosed quote takes everything up to the end, as in tokenize, so both agree on
            // where a word stops.
            size_t close = text.find('"', i + 1);
            i = close == std::string::npos ? n : close + 1;
        } else {
            while (i < n && text[i] != ' ' && text[i] != '\t') ++i;
        }
    }
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    return unquote(text.substr(i));
}

// The box is in world coordinates, the space that the touch commands pass to the host.
Vec2 centreOf(Node* node) {
    Rect box = node->worldBoundingBox();
    return Vec2(box.getMidX(), box.getMidY());
}

}  // namespace

// The built-ins are registered here, so commands added later under the same name replace them.
ScriptRunner::ScriptRunner(GameHost& host, std::ostream& out) : m_host(host), m_out(out) { registerBuiltins(); }

void ScriptRunner::registerCommand(const std::string& name, Command command) { m_commands[name] = std::move(command); }

bool ScriptRunner::hasCommand(const std::string& name) const { return m_commands.count(name) > 0; }

std::vector<std::string> ScriptRunner::tokenize(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        std::string word;
        // A quote groups words only when it starts a word. The quotes are dropped, so "" gives an
        // empty word that still counts as an argument.
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line. The index then moves one past the
            // end, which the loop condition ends on.
            if (close == std::string::npos) close = n;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

bool ScriptRunner::runLine(const std::string& rawLine, int lineNo) {
    std::string line = rawLine;
    // '#' starts a comment unless it is inside double quotes.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) {
            line.resize(i);
            break;
        }
    }
    std::vector<std::string> words = tokenize(line);
    // Blank lines and lines holding only a comment succeed without running anything.
    if (words.empty()) return true;
    std::string name = words.front();
    words.erase(words.begin());
    size_t start = line.find_first_not_of(" \t");
    size_t afterName = line.find_first_of(" \t", start);
    // Cleared for each command, so one without arguments never sees the text of the line before.
    m_restOfLine.clear();
    if (afterName != std::string::npos) {
        size_t textStart = line.find_first_not_of(" \t", afterName);
        if (textStart != std::string::npos) {
            // The comment is already cut off, so `print "a b"  # note` leaves `"a b"` here.
            // Trailing blanks and a carriage return are trimmed, but the quotes stay for the
            // command to remove.
            size_t textEnd = line.find_last_not_of(" \t\r");
            m_restOfLine = line.substr(textStart, textEnd - textStart + 1);
        }
    }
    auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        m_error = "line " + std::to_string(lineNo) + ": unknown command '" + name + "'";
        return false;
    }
    std::string error;
    // The handler reads the rest of the line through the runner while it runs. One that calls
    // runLine itself replaces that text, so it must read it first.
    if (!it->second(*this, words, error)) {
        m_error = "line " + std::to_string(lineNo) + ": " + name + ": " + (error.empty() ? "failed" : error);
        return false;
    }
    return true;
}

// Every line is counted, blank ones included, so the number in an error matches the script's own
// line. The old error is cleared here and not in runLine, so a single line run on its own leaves
// an earlier message in place when it succeeds.
bool ScriptRunner::runStream(std::istream& in) {
    m_error.clear();
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!runLine(line, lineNo)) return false;
    }
    return true;
}

bool ScriptRunner::runString(const std::string& script) {
    std::istringstream in(script);
    return runStream(in);
}

bool ScriptRunner::runFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        // This message has no line number, since no line was run.
        m_error = "cannot open script '" + path + "'";
        return false;
    }
    return runStream(in);
}

void ScriptRunner::tap(int id, Vec2 at) {
    m_host.touchDown(id, at);
    // A frame runs while the finger is down and another after it is lifted, so the game gets to
    // update in both states before the next command.
    m_host.stepFrames(1);
    m_host.touchUp(id, at);
    m_host.stepFrames(1);
}

void ScriptRunner::drag(int id, Vec2 from, Vec2 to, double seconds) {
    int frames = GameHost::framesFor(seconds);
    // A drag of zero seconds still makes one move, and the division below never has zero as its
    // divisor.
    if (frames < 1) frames = 1;
    m_host.touchDown(id, from);
    m_host.stepFrames(1);
    for (int k = 1; k <= frames; ++k) {
        // With 4 frames, t is 0.25, 0.5, 0.75 and 1, so the last move lands on `to` before the
        // finger is lifted there. The whole drag steps two frames more than that: one after the
        // touch down and one after the touch up.
        float t = float(k) / float(frames);
        m_host.touchMove(id, from + (to - from) * t);
        m_host.stepFrames(1);
    }
    m_host.touchUp(id, to);
    m_host.stepFrames(1);
}

// The handlers share one pattern: check the argument count, parse, act. `return (e = ..., false)`
// sets the message and fails in one statement; runLine adds the line number and command name, so
// messages here leave them out.
void ScriptRunner::registerBuiltins() {
    registerCommand("wait", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        double s;
        if (!needArgs(a, 1, 1, "wait SECONDS", e)) return false;
        if (!parseNumber(a[0], s) || s < 0) return (e = "bad number of seconds '" + a[0] + "'", false);
        r.host().advance(s);
        return true;
    });
    registerCommand("frames", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        int n;
        if (!needArgs(a, 1, 1, "frames N", e)) return false;
        if (!parseInt(a[0], n) || n < 0) return (e = "bad frame count '" + a[0] + "'", false);
        r.host().stepFrames(n);
        return true;
    });
    // Builds the handler for down, move and up, which differ only in the host method called. The
    // usage text is kept as a pointer, so it must outlive the command, as a string literal does.
    // The handler steps no frames itself; a script does that with wait or frames between touches.
    auto touch = [](const char* usage, void (GameHost::*fn)(int, Vec2)) {
        return [usage, fn](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
            int id;
            double x, y;
            if (!needArgs(a, 3, 3, usage, e)) return false;
            if (!parseInt(a[0], id) || !parseNumber(a[1], x) || !parseNumber(a[2], y))
                return (e = std::string("usage: ") + usage, false);
            (r.host().*fn)(id, Vec2(float(x), float(y)));
            return true;
        };
    };
    registerCommand("down", touch("down ID X Y", &GameHost::touchDown));
    registerCommand("move", touch("move ID X Y", &GameHost::touchMove));
    registerCommand("up", touch("up ID X Y", &GameHost::touchUp));
    registerCommand("tap", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "tap SELECTOR", e)) return false;
        // On failure findNode has already written its message into e.
        Node* node = findNode(a[0], &e);
        if (!node) return false;
        r.tap(kSelectorFinger, centreOf(node));
        return true;
    });
    registerCommand("drag", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        double x, y, s = kDefaultDragSeconds;
        if (!needArgs(a, 3, 4, "drag SELECTOR X Y [SECONDS]", e)) return false;
        // With three arguments the fourth is not parsed and s keeps its default.
        if (!parseNumber(a[1], x) || !parseNumber(a[2], y) || (a.size() == 4 && (!parseNumber(a[3], s) || s < 0)))
            return (e = "usage: drag SELECTOR X Y [SECONDS]", false);
        Node* node = findNode(a[0], &e);
        if (!node) return false;
        // The start point is measured once, before the finger goes down, so it stays put even if
        // the node moves during the drag.
        r.drag(kSelectorFinger, centreOf(node), Vec2(float(x), float(y)), s);
        return true;
    });
    registerCommand("set", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        // A string may have any number of words, or none: `set KEY string` stores an empty text.
        // The other types need exactly one value.
        if (a.size() < 2 || (a[1] != "string" && a.size() != 3))
            return (e = "usage: set KEY bool|int|float|string VALUE", false);
        UserDefault* store = UserDefault::getInstance();
        const std::string& key = a[0];
        const std::string& type = a[1];
        if (type == "bool") {
            // Only these two spellings are taken, so 1, yes or True fail and leave the stored
            // value alone.
            if (a[2] != "true" && a[2] != "false") return (e = "a bool is true or false, not '" + a[2] + "'", false);
            store->setBoolForKey(key.c_str(), a[2] == "true");
        } else if (type == "int") {
            int v;
            if (!parseInt(a[2], v)) return (e = "bad int '" + a[2] + "'", false);
            store->setIntegerForKey(key.c_str(), v);
        } else if (type == "float") {
            double v;
            if (!parseNumber(a[2], v)) return (e = "bad float '" + a[2] + "'", false);
            store->setFloatForKey(key.c_str(), float(v));
        } else if (type == "string") {
            // The value is the rest of the line after the type (surrounding quotes removed).
            store->setStringForKey(key.c_str(), textAfterWords(r.restOfLine(), 2));
        } else {
            return (e = "unknown type '" + type + "' (bool, int, float or string)", false);
        }
        return true;
    });
    registerCommand("get", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "get KEY", e)) return false;
        UserDefault* store = UserDefault::getInstance();
        // An unset key is a normal answer here, not a failure, and prints differently from a key
        // that holds an empty text.
        if (!store->hasKey(a[0].c_str()))
            r.out() << a[0] << " unset\n";
        else
            r.out() << a[0] << "=" << store->getStringForKey(a[0].c_str()) << "\n";
        return true;
    });
    registerCommand("background", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 0, 0, "background", e)) return false;
        r.host().background();
        return true;
    });
    registerCommand("foreground", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 0, 0, "foreground", e)) return false;
        r.host().foreground();
        return true;
    });
    registerCommand("answer", [](ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "answer yes|no", e)) return false;
        if (a[0] != "yes" && a[0] != "no") return (e = "usage: answer yes|no", false);
        // Failing when nothing is pending makes a script notice that the dialog it expected did
        // not open.
        if (!platform::recorders().yesNoDialog->answer(a[0] == "yes"))
            return (e = "no yes/no dialog is pending", false);
        return true;
    });
    registerCommand("dump", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 0, 1, "dump [FILE]", e)) return false;
        std::string json = StateDump::toJson(true);
        if (a.empty()) {
            r.out() << json << "\n";
            return true;
        }
        std::ofstream file(a[0], std::ios::binary | std::ios::trunc);
        file << json << "\n";
        // Writing to a stream that could not be opened leaves it failed, so this one check after
        // the write also reports a bad path.
        if (!file) return (e = "cannot write '" + a[0] + "'", false);
        return true;
    });
    // Two processes in step (tests of two players): one creates a file when it is ready, the other
    // waits for it in real time, answering the network meanwhile; game time does not move.
    registerCommand("signal", [](ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "signal FILE", e)) return false;
        // Creates an empty file, or empties one that is there; the waiting side looks only at
        // whether it exists.
        std::ofstream file(a[0], std::ios::binary | std::ios::trunc);
        if (!file) return (e = "cannot write '" + a[0] + "'", false);
        return true;
    });
    registerCommand("await", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 2, "await FILE [SECONDS]", e)) return false;
        const double seconds = a.size() > 1 ? std::atof(a[1].c_str()) : 60.0;
        // Kept in whole milliseconds, so 2.5 seconds becomes 2500, and on the steady clock, so a
        // change of the system time does not alter the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        std::error_code ignored;
        // The overload with an error code does not throw; a path that cannot be checked counts as
        // not there yet and is tried again. The file is looked for before the deadline is, so one
        // that already exists succeeds whatever the time limit.
        while (!std::filesystem::exists(a[0], ignored)) {
            if (std::chrono::steady_clock::now() > deadline) return (e = "'" + a[0] + "' never came", false);
            r.host().waitForHttp(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    });
    registerCommand("print", [](ScriptRunner& r, const std::vector<std::string>&, std::string&) {
        // Uses the raw text, not the words, so runs of spaces inside it are kept.
        r.out() << unquote(r.restOfLine()) << "\n";
        return true;
    });
    registerCommand("expect-scene", [](ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "expect-scene CLASSNAME", e)) return false;
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) return (e = "no scene is running, not " + a[0], false);
        // The game's screens are plain scenes around one layer each: the layer names the screen.
        const Layer* layer = mainLayer(scene);
        // Either the scene's own class or its main layer's is enough; if both differ, the message
        // names both to show which screen is up.
        if (className(scene) == a[0] || (layer && className(layer) == a[0])) return true;
        e = "the running scene is " + className(scene);
        if (layer) e += " with main layer " + className(layer);
        e += ", not " + a[0];
        return false;
    });
    registerCommand("expect-node", [](ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 1, 1, "expect-node SELECTOR", e)) return false;
        return findNode(a[0], &e) != nullptr;
    });
    registerCommand("expect-text", [](ScriptRunner& r, const std::vector<std::string>& a, std::string& e) {
        // An empty text can be expected by writing "", which tokenize counts as a second word and
        // which loses its quotes below.
        if (a.size() < 2) return (e = "usage: expect-text SELECTOR TEXT", false);
        Node* node = findNode(a[0], &e);
        if (!node) return false;
        // Skips just the selector word; a quoted selector containing spaces also counts as one
        // word.
        std::string want = textAfterWords(r.restOfLine(), 1);
        std::string actual;
        // The three types are tried one by one because the text is read through each type's own
        // getter. A node of another type fails with its class name, even if it has a label among
        // its children.
        if (auto* ttf = dynamic_cast<LabelTTF*>(node))
            actual = ttf->getString();
        else if (auto* bm = dynamic_cast<LabelBMFont*>(node))
            actual = bm->getString();
        else if (auto* box = dynamic_cast<EditBox*>(node))
            actual = box->getText();
        else
            return (e = a[0] + " is a " + className(node) + ", which has no text", false);
        if (actual != want) return (e = a[0] + " shows '" + actual + "', not '" + want + "'", false);
        return true;
    });
    registerCommand("textinput", [](ScriptRunner& r, const std::vector<std::string>&, std::string& e) {
        // The text goes to the box being edited, whichever node that is, so a script must first
        // give a box the focus, for example with a tap.
        EditBox* box = EditBox::focused();
        if (!box) return (e = "no edit box is being edited", false);
        box->insertText(unquote(r.restOfLine()));
        return true;
    });
    registerCommand("submit", [](ScriptRunner&, const std::vector<std::string>& a, std::string& e) {
        if (!needArgs(a, 0, 0, "submit", e)) return false;
        EditBox* box = EditBox::focused();
        if (!box) return (e = "no edit box is being edited", false);
        box->submit();
        return true;
    });
}

}  // namespace tvo::runtime
