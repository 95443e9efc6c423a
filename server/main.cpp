// torvalo-server: the game's cloud service. See `torvalo-server --help` and docs/cloud-protocol.md.
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include <sodium.h>

#include "server/Api.h"
#include "server/ApiCall.h"
#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/PasswordHasher.h"
#include "server/ProofStore.h"
#include "server/PushWaiters.h"
#include "server/RefereePool.h"
#include "server/SqlDb.h"
#include "server/StartupCheck.h"
#include "server/StorageHealth.h"
#include "server/Store.h"
#include "server/WatchedDb.h"

#ifndef TORVALO_CLOUD_BASE_URL
// Besides naming the service, this value supplies the default listen address through
// defaultListen, so a build that defines its own needs an explicit port in it: listenOn refuses an
// address without a colon.
#define TORVALO_CLOUD_BASE_URL "http://127.0.0.1:8765"
#endif
#ifndef TORVALO_CLOUD_API_KEY
#define TORVALO_CLOUD_API_KEY ""
#endif
#ifndef TORVALO_CLOUD_SECRET_KEY
#define TORVALO_CLOUD_SECRET_KEY ""
#endif

namespace {

// This is a printf format whose one argument is the default listen address. It must keep exactly
// one %s, and a literal percent sign added to the text has to be doubled.
const char* kUsage =
    "usage: torvalo-server [options]\n"
    "  --listen HOST:PORT        address to listen on (default: the build's service address, %s);\n"
    "                            port 0 picks a free port. Prints \"listening on HOST:PORT\".\n"
    "  --data DIR                data folder (default $XDG_DATA_HOME/torvalo-server or\n"
    "                            ~/.local/share/torvalo-server); holds torvalo.sqlite\n"
    "  --database sqlite:PATH | postgresql:CONNINFO\n"
    "                            storage (default sqlite:DIR/torvalo.sqlite)\n"
    "  --new-database            when the SQLite file is emptied or damaged, set it aside as\n"
    "                            PATH.damaged-TIME and begin a new database (without it the service\n"
    "                            refuses to start on such a file)\n"
    "  --static DIR              serve the files under DIR read-only at their paths\n"
    "  --web DIR                 serve the web build in DIR read-only under /play/ (/play/ is its\n"
    "                            index.html; without it, /play/ is the play/ folder of --static)\n"
    "  --keys-file FILE          API and secret key as lines \"api_key=HEX\" and \"secret_key=HEX\"\n"
    "                            (default: TORVALO_CLOUD_API_KEY / TORVALO_CLOUD_SECRET_KEY from the\n"
    "                            environment, else the build's development keys)\n"
    "  --threads N               HTTP threads (default 4)\n"
    "  --db-connections N        pooled database connections (default 8)\n"
    "  --hash-threads N          password hashes run at once (default 2)\n"
    "  --writer-threads N        calls that write, waiting on their commits at once (default 32)\n"
    "  --password-hash-cost T:M  argon2id passes and memory in MiB (default 2:19; lower only for tests)\n"
    "  --auth-limit A:U          sign-in and account attempts per minute per address (A) and per\n"
    "                            account name (U) (default 20:10)\n"
    "  --ascending-lists L,...   top lists where lower is better (default fastest_pitstop,best_match_avg);\n"
    "                            every other list ranks higher first\n"
    "  --guest-insert-limit N:KIB  documents and KiB another player may keep in one's match\n"
    "                            collection (default 200:1024)\n"
    "  --head-seconds S          the request line and headers must arrive within S seconds (default 10)\n"
    "  --identity-provider URL   the identity provider that vouches for Facebook sign-ins (https://;\n"
    "                            http:// only on loopback); without it Facebook sign-in answers 503\n"
    "  --identity-app-id ID      the app's id at the identity provider; its secret is read from the\n"
    "                            environment variable TORVALO_IDENTITY_APP_SECRET, never from the command line\n"
    "  --trust-forwarded-for     take the client address from X-Forwarded-For (behind a proxy)\n"
    "  --referee PATH            replay round and stop proofs with the referee binary PATH: rounds and\n"
    "                            top-list scores are then kept only when a verified proof backs them\n"
    "  --referee-assets DIR      the game's layout files and pictures, given to the referee (--assets)\n"
    "  --referee-workers N       referee processes (default 2)\n"
    "  --referee-deadline MS     wall time of one replay (default 2000)\n"
    "  --referee-queue N         proofs waiting for a referee before the service answers 503 (default 64)\n"
    "  --referee-boot MS         added to a fresh referee's first replay, for its start (default 15000)\n"
    "  --referee-memory MIB      address space of a referee process, 0 unlimited (default 1024)\n"
    "  --referee-cpu SECONDS     CPU time of a referee process before it is replaced (default 120)\n"
    "  --log-requests            one log line per request\n"
    "  --help                    this text\n";

// The command line's wishes. An empty string means the option was not given: main then works out
// listen, data and database itself and does without the others. The numbers set here repeat the
// defaults stated in kUsage, so the two have to change together.
struct Options {
    std::string listen;
    std::string data;
    std::string database;
    std::string staticDir;
    std::string webDir;
    std::string keysFile;
    std::string identityProvider;
    std::string identityAppId;
    unsigned threads = 4;
    int dbConnections = 8;
    int hashThreads = 2;
    int writerThreads = 32;
    uint64_t hashPasses = 2;
    size_t hashMiB = 19;
    double addressPerMinute = 20, accountPerMinute = 10;
    bool trustForwardedFor = false;
    bool logRequests = false;
    bool newDatabase = false;
    double headSeconds = 10;
    size_t guestDocuments = 200, guestKiB = 1024;
    std::string ascendingLists = "fastest_pitstop,best_match_avg";
    svc::RefereeOptions referee;
};

std::string defaultListen() {
    std::string url = TORVALO_CLOUD_BASE_URL;
    size_t scheme = url.find("://");
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    return rest.substr(0, rest.find('/'));
}

// A variable set to an empty string counts as unset. With neither variable usable, the folder lies
// below the working directory.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/torvalo-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/torvalo-server";
}

// Creates each missing parent in turn, since mkdir makes one level only. For "/a/b" it tries "/a"
// at i = 2 and "/a/b" at i = 4; starting at 1 skips the root slash. Levels that exist are
// accepted, and new ones are open to the owner alone.
bool makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Returns false when the program should end at once. Only --help writes exitCode; a bad option
// leaves the caller's preset, which is 2 in main. Arguments are read left to right, so a repeated
// option overrides its earlier value.
bool parseOptions(int argc, char** argv, Options& o, int& exitCode) {
    // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is taken
    // as it stands, even when it begins with dashes.
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "torvalo-server: %s needs a value\n", name);
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            std::printf(kUsage, defaultListen().c_str());
            exitCode = 0;
            return false;
        } else if (arg == "--trust-forwarded-for") {
            o.trustForwardedFor = true;
        } else if (arg == "--log-requests") {
            o.logRequests = true;
        } else if (arg == "--new-database") {
            o.newDatabase = true;
        } else if (arg == "--listen" || arg == "--data" || arg == "--database" || arg == "--static" || arg == "--web" ||
                   arg == "--keys-file" || arg == "--threads" || arg == "--db-connections" || arg == "--hash-threads" ||
                   arg == "--writer-threads" || arg == "--password-hash-cost" || arg == "--auth-limit" ||
                   arg == "--ascending-lists" || arg == "--head-seconds" || arg == "--guest-insert-limit" ||
                   arg == "--referee" || arg == "--referee-assets" || arg == "--referee-workers" ||
                   arg == "--referee-deadline" || arg == "--referee-memory" || arg == "--referee-cpu" ||
                   arg == "--referee-boot" || arg == "--referee-queue" || arg == "--identity-provider" ||
                   arg == "--identity-app-id") {
            // The long condition decides that an option takes a value, and the lines below decide
            // where the value goes. A new option needs both: named only above, it is accepted and
            // ignored; named only below, it is reported as unknown.
            if (!(v = value(i, arg.c_str()))) return false;
            if (arg == "--listen") o.listen = v;
            if (arg == "--data") o.data = v;
            if (arg == "--database") o.database = v;
            if (arg == "--static") o.staticDir = v;
            if (arg == "--web") o.webDir = v;
            if (arg == "--keys-file") o.keysFile = v;
            if (arg == "--ascending-lists") o.ascendingLists = v;
            if (arg == "--referee") o.referee.command = v;
            if (arg == "--referee-assets") o.referee.assets = v;
            // atoi yields 0 for text that is not a number, and max lifts that and negative numbers
            // to the smallest accepted value: "abc" and "-3" both give 1 worker.
            if (arg == "--referee-workers") o.referee.workers = std::max(1, std::atoi(v));
            if (arg == "--referee-deadline") o.referee.deadlineMs = std::max(1, std::atoi(v));
            // Zero is allowed here because it means no limit. The clamp has to come before the
            // cast, which would turn a negative number into a huge size.
            if (arg == "--referee-memory") o.referee.memoryMiB = size_t(std::max(0, std::atoi(v)));
            if (arg == "--referee-queue") o.referee.maxQueued = size_t(std::max(1, std::atoi(v)));
            if (arg == "--referee-boot") o.referee.bootMs = std::max(0, std::atoi(v));
            if (arg == "--referee-cpu") o.referee.cpuSeconds = std::max(1, std::atoi(v));
            if (arg == "--identity-provider") o.identityProvider = v;
            if (arg == "--identity-app-id") o.identityAppId = v;
            if (arg == "--threads") o.threads = static_cast<unsigned>(std::max(1, std::atoi(v)));
            if (arg == "--db-connections") o.dbConnections = std::max(1, std::atoi(v));
            if (arg == "--hash-threads") o.hashThreads = std::max(1, std::atoi(v));
            if (arg == "--writer-threads") o.writerThreads = std::max(1, std::atoi(v));
            if (arg == "--password-hash-cost") {
                unsigned long long t = 0, m = 0;
                // Both parts must be present and at least 1, so "3" and "0:19" are refused. The
                // locals keep the options untouched until the pair has passed.
                if (std::sscanf(v, "%llu:%llu", &t, &m) != 2 || t < 1 || m < 1) {
                    std::fprintf(stderr, "torvalo-server: --password-hash-cost wants PASSES:MIB\n");
                    return false;
                }
                o.hashPasses = t;
                o.hashMiB = m;
            }
            // sscanf writes straight into the option, which is harmless on bad input because main
            // exits when parsing fails.
            if (arg == "--head-seconds" && (std::sscanf(v, "%lf", &o.headSeconds) != 1 || o.headSeconds <= 0)) {
                std::fprintf(stderr, "torvalo-server: --head-seconds wants a number of seconds\n");
                return false;
            }
            // At least one document is required, while the KiB part may be 0.
            if (arg == "--guest-insert-limit" &&
                (std::sscanf(v, "%zu:%zu", &o.guestDocuments, &o.guestKiB) != 2 || o.guestDocuments < 1)) {
                std::fprintf(stderr, "torvalo-server: --guest-insert-limit wants DOCUMENTS:KIB\n");
                return false;
            }
            if (arg == "--auth-limit") {
                // The rates are doubles, so "1.5:2.5" is accepted, but a rate below one per minute
                // is not.
                if (std::sscanf(v, "%lf:%lf", &o.addressPerMinute, &o.accountPerMinute) != 2 ||
                    o.addressPerMinute < 1 || o.accountPerMinute < 1) {
                    std::fprintf(stderr, "torvalo-server: --auth-limit wants ADDRESS:ACCOUNT per minute\n");
                    return false;
                }
            }
        } else {
            std::fprintf(stderr, "torvalo-server: unknown option %s (see --help)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Turns exactly 64 hex digits into 32 raw bytes. No characters are ignored, so a separator or
// stray letter stops the decoding early and the call fails. On failure out may already have been
// resized or partly filled, so callers must not use it.
bool decodeHex(const std::string& hex, std::string& out) {
    if (hex.size() != 64) return false;
    out.resize(32);
    size_t len = 0;
    return sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(), hex.size(), nullptr,
                          &len, nullptr) == 0 &&
           len == 32;
}

// The keys: a keys file, else the environment, else the build's development values.
bool loadKeys(const Options& o, std::string& apiKey, std::string& secret) {
    std::string secretHex;
    apiKey = TORVALO_CLOUD_API_KEY;
    secretHex = TORVALO_CLOUD_SECRET_KEY;
    // A variable that is set wins over the build's value even when it is empty; an empty key then
    // fails the check at the end unless the keys file supplies one.
    if (const char* e = std::getenv("TORVALO_CLOUD_API_KEY")) apiKey = e;
    if (const char* e = std::getenv("TORVALO_CLOUD_SECRET_KEY")) secretHex = e;
    if (!o.keysFile.empty()) {
        std::ifstream in(o.keysFile);
        if (!in) {
            std::fprintf(stderr, "torvalo-server: cannot read the keys file\n");
            return false;
        }
        std::string line;
        while (std::getline(in, line)) {
            // Each key is replaced separately, so a file naming just one leaves the other as found
            // before, and the last matching line counts. The rest of the line is taken literally:
            // a trailing space or carriage return makes 65 characters, which decodeHex refuses.
            if (line.rfind("api_key=", 0) == 0) apiKey = line.substr(8);
            if (line.rfind("secret_key=", 0) == 0) secretHex = line.substr(11);
        }
    }
    std::string apiBytes;
    // The API key is decoded only to check its form and stays hex text for the caller, while
    // secret receives the raw 32 bytes.
    if (!decodeHex(apiKey, apiBytes) || !decodeHex(secretHex, secret)) {
        std::fprintf(stderr, "torvalo-server: the API key and the secret key must be 64 hexadecimal characters\n");
        return false;
    }
    return true;
}

// Returns a listening, non-blocking socket for HOST:PORT, or -1, in which case shown is left
// alone. On success shown holds the address really bound, not the one asked for.
int listenOn(const std::string& address, std::string& shown) {
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8765"
    // splits into "[::1]" and "8765", and the brackets are then removed, as getaddrinfo does not
    // accept them.
    size_t colon = address.rfind(':');
    if (colon == std::string::npos) return -1;
    std::string host = address.substr(0, colon), port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // An empty host, as in ":8765", becomes a null pointer, which together with AI_PASSIVE means
    // all local interfaces. AI_NUMERICSERV makes a service name such as "http" fail instead of
    // being looked up.
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Tries the resolved addresses in order and stops at the first that can be bound and listened
    // on. A failed one is closed and fd goes back to -1, which is what keeps the loop going.
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        // Lets a restarted service bind its port while connections of the previous run are still
        // in TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) return -1;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // Asks the socket for its address, since with port 0 the system picks the port only when
    // binding.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    char h[NI_MAXHOST], p[NI_MAXSERV];
    getnameinfo(reinterpret_cast<sockaddr*>(&bound), len, h, sizeof h, p, sizeof p, NI_NUMERICHOST | NI_NUMERICSERV);
    // IPv6 hosts get their brackets back, so the text has the same form that listenOn accepts.
    shown = (bound.ss_family == AF_INET6 ? "[" + std::string(h) + "]" : std::string(h)) + ":" + p;
    return fd;
}

// Opens the SQLite database at `path` once it has passed the start-up check; a damaged or emptied file
// is set aside first when `newDatabase` is given, and refused otherwise with a message naming it.
std::unique_ptr<svc::SqlDb> openCheckedSqlite(const std::string& path, int connections, bool newDatabase,
                                              std::string& error) {
    // An empty problem means healthy throughout this function. The file is examined before SQLite
    // opens it, so a file that fails this check is not opened at all.
    std::string problem = svc::sqliteFileProblem(path);
    std::unique_ptr<svc::SqlDb> db;
    if (problem.empty()) {
        db = svc::openSqlite(path, connections, error);
        // Only an error that sounds like damage goes on to the set-aside path. Other failures end
        // here, so --new-database does not move a database aside for, say, a permission error.
        if (!db && !svc::soundsDamaged(error)) {
            error = "cannot open the database " + path + ": " + error;
            return nullptr;
        }
        // An opened database still has to pass the integrity check; one that failed to open uses
        // the engine's error as its problem.
        problem = db ? svc::sqliteIntegrityProblem(*db) : error;
    }
    if (problem.empty()) return db;
    // Closes the connections before the file is moved, so that none of them keeps working on the
    // file set aside.
    db.reset();
    if (!newDatabase) {
        error = "the database " + path + " is damaged: " + problem +
                ". Nothing was changed; restore it from a backup, or start with --new-database to set it aside "
                "and begin a new database.";
        return nullptr;
    }
    std::string aside = svc::setAside(path, static_cast<long long>(svc::unixNow()));
    if (aside.empty()) {
        error = "cannot set the damaged database " + path + " aside: " + std::strerror(errno);
        return nullptr;
    }
    svc::logLine("the database %s was damaged (%s); kept as %s, beginning a new one", path.c_str(), problem.c_str(),
                 aside.c_str());
    // The old file is out of the way, so this open begins a new database. If it fails, the caller
    // gets null with the reason in error.
    return svc::openSqlite(path, connections, error);
}

}  // namespace

// Builds the service from storage upward, opens the port last, waits for a stop signal and then
// takes everything down. Exit code 2 means unusable options or keys, 1 a step that failed while
// starting, and 0 the help text or a normal stop.
int main(int argc, char** argv) {
    Options o;
    int exitCode = 2;
    if (!parseOptions(argc, argv, o, exitCode)) return exitCode;
    // Must precede the other libsodium calls, the first being the hex decoding in loadKeys. A
    // result of 1 only says that the library was already initialised, hence the test for negative
    // values.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "torvalo-server: cannot initialise libsodium\n");
        return 1;
    }
    svc::ApiConfig config;
    if (!loadKeys(o, config.apiKey, config.secretKey)) return 2;

    // Signals are taken by the main thread only; every thread started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocking also serves the wait loop at the end: sigtimedwait needs the signals blocked, and
    // one that arrives during start-up stays pending until that loop takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection or pipe whose other end has closed then returns EPIPE instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);

    // Every waiting long poll holds a socket: allow as many open files as the system lets us.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // The hard limit is used up to 65536: a soft limit of 1024 becomes 4096 under a hard limit
        // of 4096, and 65536 under one of 524288.
        files.rlim_cur = files.rlim_max < 65536 ? files.rlim_max : 65536;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (o.listen.empty()) o.listen = defaultListen();
    // The data folder matters only here. With --database given, --data is not used and no folder
    // is created.
    if (o.database.empty()) {
        if (o.data.empty()) o.data = defaultDataDir();
        if (!makeDirs(o.data)) {
            std::fprintf(stderr, "torvalo-server: cannot create the data folder %s\n", o.data.c_str());
            return 1;
        }
        o.database = "sqlite:" + o.data + "/torvalo.sqlite";
    }
    std::string error;
    std::unique_ptr<svc::SqlDb> db;
    if (o.database.rfind("sqlite:", 0) == 0) {
        db = openCheckedSqlite(o.database.substr(7), o.dbConnections, o.newDatabase, error);
    } else if (o.database.rfind("postgresql:", 0) == 0) {
        db = svc::openPostgres(o.database.substr(11), o.dbConnections, error);
    } else {
        std::fprintf(stderr, "torvalo-server: --database wants sqlite:PATH or postgresql:CONNINFO\n");
        return 2;
    }
    if (!db) {
        std::fprintf(stderr, "torvalo-server: %s\n", error.c_str());
        return 1;
    }
    svc::StorageHealth health;
    // Wrapped before anything else receives the database, so the store and the proof store both
    // report to health through it.
    db = std::make_unique<svc::WatchedDb>(std::move(db), health);
    config.health = &health;
    // The option counts KiB and the quota bytes: the default 1024 becomes 1048576.
    config.guestQuota = {o.guestDocuments, o.guestKiB * 1024};
    // Both folders go through the same checks by way of pointers to the option and its target. A
    // folder that was not given leaves its root as the configuration had it.
    for (auto [option, dir, root] :
         {std::tuple{"--static", &o.staticDir, &config.staticRoot}, std::tuple{"--web", &o.webDir, &config.webRoot}}) {
        if (dir->empty()) continue;
        char resolved[PATH_MAX];
        struct stat st {};
        // realpath makes the path absolute and resolves symbolic links, so the stored root does
        // not depend on the working directory later.
        if (!realpath(dir->c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "torvalo-server: %s %s is not a folder\n", option, dir->c_str());
            return 2;
        }
        *root = resolved;
    }
    config.identity.address = o.identityProvider;
    config.identity.appId = o.identityAppId;
    // Taken from the environment because command-line arguments show up in process listings.
    if (const char* secret = std::getenv("TORVALO_IDENTITY_APP_SECRET")) config.identity.appSecret = secret;
    if (std::string problem = svc::IdentityProvider::configProblem(config.identity); !problem.empty()) {
        std::fprintf(stderr, "torvalo-server: %s\n", problem.c_str());
        return 2;
    }
    config.addressPerMinute = o.addressPerMinute;
    config.accountPerMinute = o.accountPerMinute;
    config.trustForwardedFor = o.trustForwardedFor;
    // Cleared first, so the option replaces the configured set instead of adding to it.
    config.ascendingLists.clear();
    // With the default text the first comma is at 15, giving "fastest_pitstop"; pos becomes 16 and
    // the remainder up to 30 gives "best_match_avg"; pos is then 31 and the loop ends. Empty
    // parts, as in "a,,b", are skipped, and an empty text gives no lists.
    for (size_t pos = 0; pos <= o.ascendingLists.size();) {
        size_t comma = o.ascendingLists.find(',', pos);
        if (comma == std::string::npos) comma = o.ascendingLists.size();
        if (comma > pos) config.ascendingLists.insert(o.ascendingLists.substr(pos, comma - pos));
        pos = comma + 1;
    }

    svc::Store store(*db);
    // The memory cost is passed in bytes: 19 MiB becomes 19922944.
    svc::PasswordHasher hasher(o.hashThreads, 256, o.hashPasses, o.hashMiB * 1024 * 1024);
    svc::PushWaiters waiters(store, config.messageMaxAge, config.queueCap);
    waiters.start();
    // Messages other processes sharing the database queue wake this process's waiters too.
    std::unique_ptr<svc::SqlListener> otherProcesses = store.listenForMessages(
        [&waiters](int64_t device) { waiters.wake(device); }, [&waiters] { waiters.wakeAll(); });
    svc::TaskPool writers(o.writerThreads, 4096);
    svc::Api api(config, store, hasher, waiters, writers);
    // Every match write is checked as a move; with a referee, rounds must equal their verified proofs.
    const bool verifying = !o.referee.command.empty();
    // Created and installed as match guard with or without a referee; the flag tells it whether
    // proofs are being verified.
    svc::ProofStore proofs(*db, verifying);
    store.setMatchGuard(&proofs);
    std::unique_ptr<svc::RefereePool> referee;
    if (verifying) {
        // Checked at start, so a wrong path stops the service here rather than showing up at the
        // first proof.
        if (access(o.referee.command.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "torvalo-server: --referee %s is not an executable\n", o.referee.command.c_str());
            return 2;
        }
        referee = std::make_unique<svc::RefereePool>(o.referee);
    }
    // Without --referee the pool pointer is null. This call comes before http.start, so no request
    // is served before the proofs are in place.
    api.useProofs(&proofs, referee.get());

    std::string shown;
    int fd = listenOn(o.listen, shown);
    if (fd < 0) {
        std::fprintf(stderr, "torvalo-server: cannot listen on %s: %s\n", o.listen.c_str(), std::strerror(errno));
        return 1;
    }
    svc::HttpServer http(api);
    svc::HttpOptions httpOptions;
    httpOptions.listenFd = fd;
    httpOptions.threads = o.threads;
    httpOptions.logRequests = o.logRequests;
    // Seconds may be fractional: 2.5 becomes 2500 milliseconds.
    httpOptions.headMilliseconds = static_cast<unsigned>(o.headSeconds * 1000);
    if (!http.start(httpOptions, error)) {
        std::fprintf(stderr, "torvalo-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", shown.c_str());
    // Output to a pipe is buffered in full, so without the flush a program that started the
    // service with port 0 would wait for this line to learn the port.
    std::fflush(stdout);
    svc::logLine("serving on %s with %s, %s", shown.c_str(), store.engineName(),
                 verifying ? "rounds verified by the referee" : "rounds not verified (no --referee)");

    // Until SIGTERM or SIGINT: wake once a minute to drop what has expired.
    store.purge(svc::unixNow(), config.messageMaxAge);
    for (;;) {
        timespec minute{60, 0};
        int sig = sigtimedwait(&stopSignals, nullptr, &minute);
        if (sig == SIGTERM || sig == SIGINT) break;
        // Reached when the minute passes without a signal, as sigtimedwait then returns -1.
        store.purge(svc::unixNow(), config.messageMaxAge);
    }
    svc::logLine("stopping");
    // Requests are quieted first, then the parts they may be waiting on are stopped, and only then
    // does waitIdle give the remaining ones time to finish.
    http.quiesce();
    waiters.stop();
    otherProcesses.reset();
    if (referee) referee->stop();
    writers.stop();
    hasher.stop();
    http.waitIdle(10);
    http.stop();
    // Comes after the HTTP server, workers and listener are done, because store and proofs work on
    // this database. Nothing may touch them from here on.
    db.reset();
    svc::logLine("stopped");
    return 0;
}
