#include "LayerRules.h"

#include <algorithm>

namespace {

using Folders = std::vector<std::string>;

// The layer order, lowest first: an include may point into its own layer or a lower one, never up.
const std::vector<Folders> kLayerOrder = {
    {"cmake", "engine"},                                      // our 2-D engine; cmake/ only gives targets a source
    {"platform"},                                             // service interfaces, recording/ and jni/
    {"protocol", "proof"},                                    // pure helpers: request signing, the stop's proof
    {"server"},                                               // the service: a branch on protocol/ alone
    {"state"},                                                // shared state, settings keys, save file
    {"layout", "cloud", "records", "social", "online"},       // the game's non-screen folders
    {"gameplay", "results", "menus"},                         // the screens
    {"app"},                                                  // the shell: life cycle, logo, splash, loading
    {"boot"},                                                 // the composition root
    {"runtime"},                                              // headless host, script, bots
    {"tools", "desktop", "web", "android", "bench", "fuzz"},  // front ends
    {"tests"},
};

const Folders kScreens = {"gameplay", "results", "menus"};
const Folders kNonScreen = {"state", "layout", "cloud", "records", "social", "online"};
const Folders kGame = {"state",    "layout",  "cloud", "records", "social", "online",
                       "gameplay", "results", "menus", "app",     "boot"};
const Folders kFrontEndOnly = {"desktop", "runtime", "web", "android", "tools", "tests"};
// Below the stop and its hand-over nothing reads a proof: the engine, the service, state and the
// other non-screen folders, results/, the shell.
const Folders kNoProof = {"engine", "platform", "protocol", "server",  "state", "layout",
                          "cloud",  "records",  "social",   "results", "app",   "boot"};
const char* const kSdl = "<SDL>";  // stands for any SDL header, <SDL.h>, <SDL2/SDL_image.h>, "SDL_mixer.h"

Folders operator+(Folders a, const Folders& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Folders kLibrary = Folders{"engine", "platform", "protocol"} + kGame;  // what libtorvalo is built from
const Folders kScreensAppBoot = kScreens + Folders{"app", "boot"};
const Folders kBelowFrontEnds = Folders{"cmake", "server"} + kLibrary;
const Folders kBelowBoot = Folders{"cmake",  "server", "engine",  "platform", "protocol", "state",
                                   "layout", "cloud",  "records", "social",   "online"} +
                           kScreens + Folders{"app"};

enum class Kind { OnlyInto, NotInto };
constexpr Kind kOnly = Kind::OnlyInto;
constexpr Kind kNot = Kind::NotInto;

struct Rule {
    Folders from;
    Kind kind;
    Folders into;
    const char* text;
};

// Folder rules: files in `from` include only (kOnly) or never (kNot) files in `into`. An include of
// a file outside the tree (the standard library, libxml2 ...) is not checked, except SDL.
// clang-format off
const std::vector<Rule> kRules = {
    // files in       kind   folders                 rule
    {{"engine"},      kOnly, {"engine"},             "engine/ includes nothing outside engine/"},
    {{"cmake"},       kOnly, {},                     "cmake/ includes nothing of the tree"},
    {{"platform"},    kOnly, {"engine", "platform"}, "platform/ and its sub-folders include only engine/, platform/"},
    {{"protocol"},    kOnly, {"protocol"},           "protocol/ includes only protocol/: the service builds on it"},
    {{"proof"},       kOnly, {"proof"},              "proof/ includes only proof/: a pure format the referee shares"},
    {kNoProof,        kNot,  {"proof"},              "only gameplay/ online/ menus/ and what runs the game read proofs"},
    {{"server"},      kOnly, {"protocol", "server"}, "server/ includes only protocol/ and server/"},
    {kNonScreen,      kNot,  kScreensAppBoot,        "state/ and non-screen folders include no screen, app/ or boot/"},
    {kScreens,        kNot,  {"app", "boot"},        "screens include neither app/ nor boot/"},
    {{"app"},         kNot,  kScreens,               "app/ includes no screen (it starts them through the registry)"},
    {kBelowBoot,      kNot,  {"boot"},               "only front ends include boot/"},
    {kGame,           kNot,  kFrontEndOnly,          "game folders include no desktop/ runtime/ web/ android/ tools/ tests/"},
    {kLibrary,        kNot,  {"server"},             "the game and what it builds on include nothing of server/"},
    {kBelowFrontEnds, kNot,  {kSdl},                 "no SDL below the front ends"},
};
// clang-format on

bool contains(const Folders& folders, const std::string& name) {
    return std::find(folders.begin(), folders.end(), name) != folders.end();
}

// What an include reaches: the tree folder of its file, kSdl for an SDL header, empty for anything
// else outside the tree.
std::string reached(const IncludeLine& inc) {
    if (!inc.target.empty()) return layers::folderOf(inc.target);
    const std::string base = inc.spelled.rfind("SDL2/", 0) == 0 ? inc.spelled.substr(5) : inc.spelled;
    return base.rfind("SDL", 0) == 0 ? kSdl : "";
}

std::string spelledAsWritten(const IncludeLine& inc) {
    return inc.angled ? "<" + inc.spelled + ">" : "\"" + inc.spelled + "\"";
}

std::string shown(const std::string& folder) { return folder.empty() ? "the root" : folder + "/"; }

}  // namespace

std::string Violation::str() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    if (!included.empty()) text += ": #include " + included;
    return text + ": " + why;
}

namespace layers {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int layerOf(const std::string& folder) {
    for (std::size_t i = 0; i < kLayerOrder.size(); ++i)
        if (contains(kLayerOrder[i], folder)) return static_cast<int>(i);
    return -1;
}

std::vector<Violation> unplacedFiles(const SourceTree& tree) {
    std::vector<Violation> found;
    for (const auto& [name, file] : tree.files())
        if (layerOf(folderOf(name)) < 0)
            found.push_back({name, 0, "", shown(folderOf(name)) + " has no place in the layer order"});
    return found;
}

std::vector<Violation> forbiddenIncludes(const SourceTree& tree) {
    std::vector<Violation> found;
    for (const auto& [name, file] : tree.files()) {
        const std::string from = folderOf(name);
        for (const IncludeLine& inc : file.includes) {
            const std::string into = reached(inc);
            if (into.empty()) continue;
            for (const Rule& rule : kRules) {
                if (!contains(rule.from, from)) continue;
                const bool listed = contains(rule.into, into);
                const bool broken = rule.kind == Kind::OnlyInto ? (!listed && into != kSdl) : listed;
                if (broken) found.push_back({name, inc.line, spelledAsWritten(inc), rule.text});
            }
        }
    }
    return found;
}

std::vector<Violation> upwardIncludes(const SourceTree& tree) {
    std::vector<Violation> found;
    for (const auto& [name, file] : tree.files()) {
        const std::string from = folderOf(name);
        const int fromLayer = layerOf(from);
        if (fromLayer < 0) continue;
        for (const IncludeLine& inc : file.includes) {
            if (inc.target.empty()) continue;
            const std::string into = folderOf(inc.target);
            const int intoLayer = layerOf(into);
            if (intoLayer > fromLayer)
                found.push_back({name, inc.line, spelledAsWritten(inc),
                                 "points up: " + shown(from) + " (layer " + std::to_string(fromLayer) + ") includes " +
                                     shown(into) + " (layer " + std::to_string(intoLayer) + ")"});
        }
    }
    return found;
}

}  // namespace layers
