// The service's request handling: the bytes are a request as the HTTP layer hands it over, run
// through the real handlers on a real SQLite store kept in a memory file system (TMPDIR, which
// make fuzz points at /dev/shm).
//
// Input: "METHOD TARGET [as ann|as bob] [unsigned]", then "name: value" header lines, a blank line
// and the body. The request is signed with the service's key (fresh time and nonce) unless it says
// "unsigned" or carries its own x-torvalo-signature; "as ann" adds the session token of user "ann"
// (two users, ann and bob, sign up when the target starts); "$device" stands for a device token the
// service issued then. Checked: no answer is an internal
// error, every answer body is JSON, a player never reads another player's games collection, and
// a static file served lies inside the static folder.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cJSON.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "protocol/RequestSignature.h"
#include "server/Api.h"
#include "server/ApiCall.h"
#include "server/Http.h"
#include "server/PasswordHasher.h"
#include "server/PushWaiters.h"
#include "server/SqlDb.h"
#include "server/Store.h"
#include "server/TaskPool.h"
#include "server/Text.h"

namespace {

constexpr const char* kApiKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

struct Service {
    std::string secret;
    std::string staticRoot;
    std::unique_ptr<svc::SqlDb> db;
    std::unique_ptr<svc::Store> store;
    std::unique_ptr<svc::PasswordHasher> hasher;
    std::unique_ptr<svc::PushWaiters> waiters;
    std::unique_ptr<svc::TaskPool> writers;
    std::unique_ptr<svc::Api> api;
    std::string annToken, bobToken;
    std::string device;  // a device token the service issued
};

// Every "$device" in the text becomes the issued device token.
std::string withDevice(std::string text, const std::string& device) {
    for (size_t at = text.find("$device"); at != std::string::npos; at = text.find("$device", at + device.size()))
        text.replace(at, 7, device);
    return text;
}

void addSignature(const Service& s, svc::Request& r) {
    const std::string time = std::to_string(svc::unixNow());
    const std::string nonce = tvo::protocol::RequestSignature::newNonce();
    r.headers.emplace_back("x-torvalo-key", kApiKey);
    r.headers.emplace_back("x-torvalo-time", time);
    r.headers.emplace_back("x-torvalo-nonce", nonce);
    r.headers.emplace_back("x-torvalo-signature",
                           tvo::protocol::RequestSignature::sign(s.secret, r.method, r.target, time, nonce, r.body));
}

// Runs the request and waits for its answer (handlers may answer from another thread).
std::optional<svc::Response> call(const Service& s, const svc::Request& request) {
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        std::optional<svc::Response> response;
    };
    auto wait = std::make_shared<Wait>();
    s.api->handle(request, [wait](svc::Response r) {
        std::lock_guard<std::mutex> lock(wait->m);
        if (!wait->response) wait->response = std::move(r);
        wait->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(wait->m);
    wait->cv.wait_for(lock, std::chrono::seconds(20), [&] { return wait->response.has_value(); });
    return wait->response;
}

// Signs up (or, with `existing`, signs in) one of the two users; returns the session token.
std::string signUp(const Service& s, const std::string& name, bool existing = false) {
    svc::Request r;
    r.method = "POST";
    r.target = existing ? "/v1/sessions" : "/v1/users";
    r.parsed = *svc::parseTarget(r.target);
    r.body = "{\"name\":\"" + name + "\",\"password\":\"secret-" + name + "\",\"email\":\"" + name +
             "@example.invalid\"}";
    r.clientAddress = "127.0.0.1";
    addSignature(s, r);
    auto answer = call(s, r);
    FUZZ_CHECK(answer && answer->status == 200, "a user cannot sign up");
    cJSON* json = cJSON_Parse(answer->body.c_str());
    const cJSON* token = cJSON_GetObjectItemCaseSensitive(json, "token");
    std::string t = cJSON_IsString(token) ? token->valuestring : "";
    cJSON_Delete(json);
    FUZZ_CHECK(!t.empty(), "a sign-up without a token");
    return t;
}

Service& service() {
    static Service* s = [] {
        FUZZ_CHECK(sodium_init() >= 0, "libsodium does not start");
        auto* svcp = new Service();
        Service& v = *svcp;
        v.secret.assign(32, '\0');
        for (size_t i = 0; i < 32; ++i) v.secret[i] = char(0xA0 + i);
        const std::string dir = fuzz::scratchDir();
        ::mkdir((dir + "static").c_str(), 0700);
        std::ofstream(dir + "static/hello.txt") << "hello";
        std::ofstream(dir + "outside.txt") << "not to be served";
        char resolved[PATH_MAX];
        FUZZ_CHECK(realpath((dir + "static").c_str(), resolved), "no static folder");
        v.staticRoot = resolved;

        std::string error;
        v.db = svc::openSqlite(dir + "service.sqlite", 1, error);
        FUZZ_CHECK(v.db, "the store does not open");
        v.store = std::make_unique<svc::Store>(*v.db);
        // The cheapest hash argon2id allows: the fuzzer signs in often.
        v.hasher = std::make_unique<svc::PasswordHasher>(1, 64, 1, size_t(64) * 1024);
        svc::ApiConfig config;
        config.apiKey = kApiKey;
        config.secretKey = v.secret;
        config.staticRoot = v.staticRoot;
        config.maxWaitSeconds = 1;
        config.addressPerMinute = 1e9;
        config.accountPerMinute = 1e9;
        v.waiters = std::make_unique<svc::PushWaiters>(*v.store, config.messageMaxAge, config.queueCap);
        v.waiters->start();
        v.writers = std::make_unique<svc::TaskPool>(1, 4096);
        v.api = std::make_unique<svc::Api>(config, *v.store, *v.hasher, *v.waiters, *v.writers);
        v.annToken = signUp(v, "ann");
        v.bobToken = signUp(v, "bob");
        svc::Request d;
        d.method = "POST";
        d.target = "/v1/push/registrations";
        d.parsed = *svc::parseTarget(d.target);
        d.clientAddress = "127.0.0.1";
        addSignature(v, d);
        auto issued = call(v, d);
        FUZZ_CHECK(issued && issued->status == 200, "no device token");
        cJSON* json = cJSON_Parse(issued->body.c_str());
        const cJSON* token = cJSON_GetObjectItemCaseSensitive(json, "token");
        v.device = cJSON_IsString(token) ? token->valuestring : "";
        cJSON_Delete(json);
        return svcp;
    }();
    return *s;
}

// "games_X" of a target "/v1/db/D/games_X..." whose X is not `caller`.
bool readsOthersGames(const svc::Request& r, const std::string& caller) {
    const auto& seg = r.parsed.segments;
    if (r.method != "GET" || seg.size() < 4 || seg[0] != "v1" || seg[1] != "db") return false;
    return seg[3].rfind("games_", 0) == 0 && seg[3] != "games_" + caller;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service& s = service();
    const std::string text = withDevice(std::string(reinterpret_cast<const char*>(data), size), s.device);

    // The request line, the headers, the body.
    size_t pos = text.find('\n');
    std::string first = text.substr(0, pos);
    size_t space = first.find(' ');
    if (space == std::string::npos) return 0;
    svc::Request r;
    r.method = first.substr(0, space);
    std::string rest = first.substr(space + 1);
    std::string caller;
    bool unsigned_ = false;
    for (const char* who : {"ann", "bob"}) {
        const std::string suffix = std::string(" as ") + who;
        size_t at = rest.find(suffix);
        if (at != std::string::npos) {
            caller = who;
            rest.erase(at, suffix.size());
        }
    }
    if (size_t at = rest.find(" unsigned"); at != std::string::npos) {
        unsigned_ = true;
        rest.erase(at, 9);
    }
    r.target = rest;
    auto parsed = svc::parseTarget(r.target);
    if (!parsed) return 0;  // the HTTP layer answers 400 itself
    r.parsed = std::move(*parsed);
    bool ownSignature = false;
    while (pos != std::string::npos) {
        size_t next = text.find('\n', pos + 1);
        std::string line = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        pos = next;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "x-torvalo-signature") ownSignature = true;
        r.headers.emplace_back(name, value);
    }
    if (pos != std::string::npos) r.body = text.substr(pos + 1);
    if (r.body.size() > (size_t(256) << 10) + 1) return 0;  // the HTTP layer refuses larger bodies
    r.clientAddress = "127.0.0.1";
    if (caller == "ann") r.headers.emplace_back("authorization", "Bearer " + s.annToken);
    if (caller == "bob") r.headers.emplace_back("authorization", "Bearer " + s.bobToken);
    if (!unsigned_ && !ownSignature) addSignature(s, r);

    auto answer = call(s, r);
    FUZZ_CHECK(answer.has_value(), "a request without an answer");
    // FUZZ_VERBOSE=1 shows what each input got, for writing seeds.
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "%s %s -> %d %.200s\n", r.method.c_str(), r.target.c_str(), answer->status,
                     answer->body.c_str());
    FUZZ_CHECK(answer->status != 500, "an internal error for a request");
    FUZZ_CHECK(answer->status >= 200 && answer->status < 600, "an answer without a valid status");
    if (answer->fileFd >= 0) {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", answer->fileFd);
        ssize_t n = ::readlink(link, target, sizeof target - 1);
        FUZZ_CHECK(n > 0, "a served file that is not there");
        target[n] = 0;
        FUZZ_CHECK(std::string(target).rfind(s.staticRoot + "/", 0) == 0,
                   "a file outside the static folder was served");
        ::close(answer->fileFd);
    } else if (answer->contentType == "application/json" && !answer->body.empty()) {
        cJSON* json = cJSON_ParseWithLength(answer->body.data(), answer->body.size());
        FUZZ_CHECK(json != nullptr, "an answer body that is not JSON");
        cJSON_Delete(json);
    }
    if (!caller.empty() && readsOthersGames(r, caller))
        FUZZ_CHECK(answer->status != 200, "a player read another player's games");
    // A signed-out user signs in again, so later inputs still reach the handlers behind a session.
    if (r.method == "DELETE" && r.parsed.segments.size() == 2 && r.parsed.segments[1] == "sessions" &&
        answer->status == 200) {
        s.annToken = signUp(s, "ann", true);
        s.bobToken = signUp(s, "bob", true);
    }
    return 0;
}
