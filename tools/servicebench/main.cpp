// service_bench: the cloud service under load. On a store of a million match documents (each in two
// players' collections), for SQLite and PostgreSQL: find-by-key and whole round submissions (a find and
// two updates) over HTTP at fixed request rates, with latency from the scheduled send time, beside raw
// SQLite look-ups of the same keys and `pgbench -S` on the same PostgreSQL. The service (and
// PostgreSQL) run pinned to two cores; "cpu us/op" is the CPU time the server side (the service, and
// PostgreSQL's processes) spent per find or round, which says what two idle cores could carry when the
// machine is shared. The service's resident memory is sampled all through (a "memory" line per engine:
// at start, at the end, its peak, and its growth over the run's requests).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "Load.h"
#include "Seed.h"
#include "server/Json.h"
#include "server/MatchRules.h"
#include "server/Store.h"

namespace {

// The default CPU lists suit an eight core machine and do not overlap, so the load generator takes
// no time from the service. Each entry in a rate list becomes one measured step, in the order
// given.
struct Options {
    std::string buildDir, work;
    bench::Layout layout;
    std::string serverCpus = "0,1", clientCpus = "2-7";
    double seconds = 3;
    std::vector<double> findRates{5000, 10000, 20000, 25000};
    std::vector<double> roundRates{300, 1000, 1500, 2000};
    double pgbenchSeconds = 5;
    std::vector<std::string> engines{"sqlite", "postgresql"};
    int threads = 4;
    // The referee of the verified round scenario: the stand-in of the service tests by default (its proofs
    // are plain fields, so the figure is what verification costs the service besides the replay itself).
    std::string referee;
    std::vector<double> verifiedRates{25, 100, 300};
};

// strtod moves p past each number, then a comma is skipped and anything else ends the list.
// "300,1000" gives 300 and 1000; "5,x" gives 5 and 0, since text that is no number reads as 0.
std::vector<double> numbers(const char* text) {
    std::vector<double> out;
    for (const char* p = text; *p;) {
        out.push_back(std::strtod(p, const_cast<char**>(&p)));
        if (*p == ',')
            ++p;
        else if (*p)
            break;
    }
    return out;
}

// Reads a list in the style of taskset: "0,2-4" sets CPUs 0, 2, 3 and 4. An entry without a dash
// is a range of one.
cpu_set_t cpus(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t pos = 0; pos < list.size();) {
        size_t comma = list.find(',', pos);
        std::string part = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        size_t dash = part.find('-');
        int a = std::atoi(part.c_str()), b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
        for (int c = a; c <= b; ++c) CPU_SET(c, &set);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return set;
}

// Runs the service as a child process on its own CPUs and learns from its first output line which
// port it took. stop sets pid back to -1, so a second call does nothing.
struct Server {
    pid_t pid = -1;
    int port = 0;
    bool start(const Options& o, const std::string& database, const std::vector<std::string>& extra = {}) {
        int out[2];
        // O_CLOEXEC closes both pipe ends in the child at exec. The copy that dup2 puts on
        // descriptor 1 does not inherit the flag, so the service keeps just that one as its
        // stdout.
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        std::string binary = o.buildDir + "/bin/torvalo-server", log = o.work + "/server.log";
        std::string threads = std::to_string(o.threads);
        // Port 0 lets the system choose a free port, so runs do not clash over a fixed one; the
        // line read below tells which it was.
        std::vector<std::string> args{binary,   "--listen",     "127.0.0.1:0",  "--database",
                                      database, "--threads",    threads,        "--db-connections",
                                      "8",      "--auth-limit", "100000:100000"};
        args.insert(args.end(), extra.begin(), extra.end());
        // argv points into the strings of args, so args must not change from here until the child
        // has called execv. The list has to end in a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            // The CPU set survives execv and passes to every thread the service starts, so it has
            // to be in place before the exec.
            cpu_set_t set = cpus(o.serverCpus);
            sched_setaffinity(0, sizeof set, &set);
            dup2(out[1], 1);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, 2);
            execv(binary.c_str(), argv.data());
            // Reached just when execv failed. _exit leaves out the exit handlers and the flush of
            // stdio buffers, which the child holds as copies of the parent's.
            _exit(127);
        }
        // The parent must let go of the write end; otherwise a child that dies early would not
        // show as end of input on the pipe.
        close(out[1]);
        std::string line;
        // Waits for the first full line in up to 600 polls of 100 ms, about a minute. A child that
        // exits closes the pipe, read returns 0 and the wait ends at once.
        for (int i = 0; i < 600 && line.find('\n') == std::string::npos; ++i) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c[128];
            ssize_t n = read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<size_t>(n));
        }
        close(out[0]);
        size_t colon = line.rfind(':');
        if (line.rfind("listening on", 0) != 0 || colon == std::string::npos) return false;
        port = std::atoi(line.c_str() + colon + 1);
        return true;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status;
        // Waiting for the exit reaps the child and makes sure this service has left the store
        // before another one opens it.
        waitpid(pid, &status, 0);
        pid = -1;
    }
};

// CPU seconds (user + system) a process has used so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold blanks or brackets, so the fields
    // are counted from the last closing one.
    size_t close = text.rfind(')');
    // The file of a process that has gone, or of pid -1, reads as empty text, and its time counts
    // as 0.
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string f;
    // Skipping ") " makes fields[0] the state, the third column of the stat file. User and system
    // time are columns 14 and 15, hence fields 11 and 12.
    for (char c : text.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(f);
            f.clear();
        } else {
            f += c;
        }
    }
    if (fields.size() < 13) return 0;
    // The times are in clock ticks: at 100 ticks a second, 250 user and 50 system ticks make 3
    // seconds.
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory of a process in kB (VmRSS: anonymous and file pages mapped, as ps shows it) and its
// peak so far (VmHWM, what /usr/bin/time -v reports).
struct Resident {
    long now = 0, peak = 0;
};
Resident resident(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    Resident r;
    // Both values stay 0 when the file cannot be read, as after the process has ended. atol skips
    // the blanks before the number and stops at the unit.
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) r.now = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) r.peak = std::atol(line.c_str() + 6);
    }
    return r;
}

// Samples the service's resident memory ten times a second while it lives.
class MemoryWatch {
public:
    // m_start is read before the thread exists and is not written again. The thread is started in
    // the body, after every member has been initialized, so it never sees an unset m_stop or
    // m_highest.
    explicit MemoryWatch(pid_t pid) : m_pid(pid), m_start(resident(pid)) {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                Resident r = resident(m_pid);
                long seen = m_highest.load();
                while (r.now > seen && !m_highest.compare_exchange_weak(seen, r.now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~MemoryWatch() { finish(); }
    // May be called again, since a joined thread is no longer joinable. It can take about 100 ms,
    // the rest of the sampler's sleep. The destructor calls it because destroying a std::thread
    // that was not joined ends the program.
    void finish() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    Resident start() const { return m_start; }
    long highest() const { return m_highest.load(); }

private:
    pid_t m_pid;
    Resident m_start;
    std::atomic<long> m_highest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::atomic<uint64_t> requestsSent{0};
// Tells measured which process to sample after a step. At -1 it takes no sample, as in the
// verified steps.
pid_t watchedServer = -1;
std::vector<long> rssAfterSteps;  // kB, after each measured step

// CPU seconds of the service and, with PostgreSQL, of every PostgreSQL process (children of its
// postmaster): what one step cost the server side.
struct CpuMeter {
    pid_t server = -1, postmaster = -1;
    // Backends come and go, so /proc is scanned afresh on each call. A process that exits takes
    // its time out of the sum, so the difference of two totals needs the same processes alive at
    // both ends.
    double total() const {
        double sum = cpuSeconds(server);
        if (postmaster > 0) {
            sum += cpuSeconds(postmaster);
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::string name = entry.path().filename();
                // Directories with a numeric name are processes; the other entries in /proc are
                // passed over.
                if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
                std::ifstream in(entry.path() / "stat");
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                size_t close = text.rfind(')');
                if (close == std::string::npos) continue;
                // After the bracket come a blank, the one-letter state and another blank, so the
                // parent's pid starts four characters on.
                int ppid = std::atoi(text.c_str() + close + 4);
                if (ppid == postmaster) sum += cpuSeconds(std::atoi(name.c_str()));
            }
        }
        return sum;
    }
};

// main fills this in as the processes start and resets it after each engine, so a later engine's
// figures do not include an earlier one's PostgreSQL.
CpuMeter meter;

// `serviceUs`: the part of the CPU time the service itself spent (the rest is PostgreSQL's); < 0 when
// not measured.
void row(const char* engine, const char* scenario, const bench::LoadResult& r, double cpuUsPerUnit,
         double serviceUs = -1) {
    // The column widths must match those of the heading that main prints.
    std::printf("%-11s %-24s %10.0f %11.0f %9.3f %9.3f %9.3f %9.3f %8llu %10.0f", engine, scenario, r.offered,
                r.achieved, r.p50, r.p99, r.p999, r.max, static_cast<unsigned long long>(r.failed), cpuUsPerUnit);
    if (serviceUs >= 0) std::printf(" %10.0f", serviceUs);
    std::printf("\n");
    std::fflush(stdout);
}

bench::LoadResult measured(int port, double rate, double seconds, int conns,
                           const std::function<bool(uint64_t, bench::Connection&)>& work, double& cpuUs,
                           double& serviceUs) {
    // The readings enclose the whole step, so CPU the server side spends on its own behalf is
    // shared out over the units too. 1.5 s of CPU for 15000 finds comes to 100 us each. A step
    // with nothing done reports 0 instead of dividing by zero.
    double before = meter.total(), serviceBefore = cpuSeconds(meter.server);
    bench::LoadResult r = bench::runLoad(port, rate, seconds, conns, work);
    cpuUs = r.done ? (meter.total() - before) * 1e6 / static_cast<double>(r.done) : 0;
    serviceUs = r.done ? (cpuSeconds(meter.server) - serviceBefore) * 1e6 / static_cast<double>(r.done) : 0;
    requestsSent += r.done + r.failed;
    if (watchedServer > 0) rssAfterSteps.push_back(resident(watchedServer).now);
    return r;
}

// Raw look-ups in the SQLite file with the service's own find query, one thread, the same keys.
void rawSqlite(const Options& o, const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, svc::kFindByKeySql, -1, &stmt, nullptr);
    // The fixed seed makes each run look up the same matches in the same order.
    std::mt19937_64 rng(7);
    const int n = 200000;
    std::vector<double> lat;
    lat.reserve(n);
    auto begin = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < n; ++i) {
        int64_t m = static_cast<int64_t>(rng() % static_cast<uint64_t>(o.layout.matches));
        std::string collection = "games_" + bench::playerName(bench::creatorOf(o.layout, m));
        std::string id = bench::gameId(m);
        // The clock starts once the names are built. Hashing the key, binding and stepping all
        // count towards the latency.
        auto t0 = std::chrono::steady_clock::now();
        // $1..$3 by name: SQLite numbers them in the order they first appear.
        sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, "$1"),
                           svc::documentKeyHash("VUZORU", collection, "game_id", id.c_str()));
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, "$2"), "VUZORU", -1, SQLITE_STATIC);
        // The collection string is a local, so SQLite is told to copy it; the literal bound above
        // lives as long as the program and needs no copy.
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, "$3"), collection.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) ++found;
        sqlite3_reset(stmt);
        lat.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // This total also covers building the names between look-ups, so the achieved rate comes out a
    // little lower than the latencies alone would suggest.
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::sort(lat.begin(), lat.end());
    bench::LoadResult r;
    r.achieved = n / secs;
    r.done = n;
    // Each match sits once in its creator's collection, so every look-up should give one row; the
    // shortfall counts as failed.
    r.failed = static_cast<uint64_t>(n - found);
    r.p50 = lat[n / 2];
    r.p99 = lat[n * 99 / 100];
    r.p999 = lat[n * 999 / 1000];
    r.max = lat.back();
    // A single thread runs these look-ups, so the wall time for each one serves as its CPU figure.
    row("sqlite", "raw lookup (no HTTP)", r, secs * 1e6 / n);
}

// The revision member of a find's answer.
long revisionOf(const std::string& body) {
    // The first occurrence in the text is used, and 11 is the length of the quoted name with its
    // colon. An answer without it gives -1.
    size_t at = body.find("\"revision\":");
    return at == std::string::npos ? -1 : std::atol(body.c_str() + at + 11);
}

// The next legal round of a stored match, as the game's turn code writes it: the mover's slot, the move
// passed on, the counters, and the end and winner after the opponent's third round. False when ended.
struct Move {
    std::string mover, json, total, detail;
    int round = 0;
};
bool nextRound(const std::string& stored, float total, Move& out) {
    svc::Json doc(cJSON_Parse(stored.c_str()));
    const char* state = svc::stringMember(doc.get(), "game_state");
    const char* next = svc::stringMember(doc.get(), "game_next_move");
    const char* user = svc::stringMember(doc.get(), "game_user");
    const char* opp = svc::stringMember(doc.get(), "game_opp");
    const char* turn = svc::stringMember(doc.get(), "game_turn_count");
    if (!state || !next || !user || !opp || !turn || std::string(state) != "active") return false;
    // The mover and the count are worked out before set is called, because cJSON frees the old
    // item when it is replaced and its text must not be read after that.
    const bool creator = std::string(next) == user;
    const int tc = std::atoi(turn);
    auto set = [&](const std::string& key, const std::string& value) {
        // Adding does not look for an existing name, so without the replace branch the object
        // would end up with two members of the same name.
        if (cJSON_GetObjectItemCaseSensitive(doc.get(), key.c_str()))
            cJSON_ReplaceItemInObjectCaseSensitive(doc.get(), key.c_str(), cJSON_CreateString(value.c_str()));
        else
            cJSON_AddStringToObject(doc.get(), key.c_str(), value.c_str());
    };
    char text[32];
    // %f writes six decimals, so 20.5 becomes 20.500000. The total and the first field of the
    // detail use this same text and therefore agree.
    std::snprintf(text, sizeof text, "%f", double(total));
    out.mover = next;
    out.round = tc;
    out.total = text;
    out.detail = std::string(text) + ";0.000000;0.000000;0.000000;0.000000;0.000000";
    set(svc::MatchRules::scoreKey(creator, tc), out.total);
    set(svc::MatchRules::looseNutsKey(creator, tc), "0");
    set(svc::MatchRules::detailKey(creator, tc), out.detail);
    set("game_next_move", creator ? opp : user);
    // Both players play under the same count. The creator's move at 1 leaves it at 1, and the
    // opponent's answer raises it to 2.
    if (!creator && tc < svc::MatchRules::kRounds) set("game_turn_count", std::to_string(tc + 1));
    // The score of this last move has to be in doc already, since winnerOf works on the whole
    // document.
    if (!creator && tc == svc::MatchRules::kRounds) {
        set("game_state", "end");
        set("game_winner", svc::MatchRules::winnerOf(doc.get()));
    }
    out.json = svc::print(doc.get());
    return true;
}

std::string base64(const std::string& in) {
    // The macro's length includes the closing null: 4 bytes encode to 8 characters, so it gives 9.
    // The resize below cuts the string back to the text.
    std::string out(sodium_base64_ENCODED_LEN(in.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// One round submission of a random match: the find, then (verified) the round's proof, then the write of
// both copies, all by the player to move.
std::function<bool(uint64_t, bench::Connection&)> roundWork(const bench::Layout& l, uint64_t salt, bool verified) {
    // l is captured by reference, so the layout must outlive the returned function. All else that
    // a unit needs lives in the call itself, which lets many threads run it at once.
    return [&l, salt, verified](uint64_t i, bench::Connection& c) {
        // Unit i with the same salt picks the same match in every step and every run. Each pass
        // therefore moves that match on by one player's move until it has ended. The warm-up of
        // the verified rounds has a salt of its own.
        uint64_t h = (i + salt) * 0xC2B2AE3D27D4EB4FULL;
        int64_t m = static_cast<int64_t>((h ^ (h >> 31)) % static_cast<uint64_t>(l.matches));
        int64_t creator = bench::creatorOf(l, m), other = bench::opponentOf(l, m);
        std::string id = bench::gameId(m);
        std::string mine = "/v1/db/VUZORU/games_" + bench::playerName(creator) + "/find?key=game_id&value=" + id;
        std::string theirs = "/v1/db/VUZORU/games_" + bench::playerName(other) + "/find?key=game_id&value=" + id;
        int status = 0;
        std::string body;
        // The creator makes the find, as the player to move is known just after the document has
        // been read.
        if (!c.exchange(bench::signedRequest("GET", mine, "", bench::sessionToken(creator)), status, body) ||
            status != 200)
            return false;
        // If-Match ties the write to the revision just read. When two units work on the same match
        // at once, a write refused for that reason counts as a failed unit.
        const std::string ifMatch = "If-Match: " + std::to_string(revisionOf(body)) + "\r\n";
        svc::Json found(cJSON_Parse(body.c_str()));
        const cJSON* first = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(found.get(), "documents"), 0);
        const char* json = svc::stringMember(first, "json");
        Move move;
        // The total runs from 20 to 35.609375 in steps of 1/64, which a float holds exactly; unit
        // 32 gets 20.5.
        if (!json || !nextRound(json, 20.0f + float(i % 1000) / 64.0f, move)) return true;  // ended: nothing to do
        // The opponent may be the one to move, so the token is chosen again here from the
        // document's answer.
        std::string token = bench::sessionToken(move.mover == bench::playerName(creator) ? creator : other);
        if (verified) {
            // Round, total and detail come from the same Move as the document written below, so
            // the proof and the write tell the same story.
            std::string fields = "kind=round\nplayer=" + move.mover + "\ngame_id=" + id +
                                 "\nround=" + std::to_string(move.round) +
                                 "\ntrouble_maker=0\ntrouble_maker_round=0\noutcome=finished\ntotal=" + move.total +
                                 "\nloose_nuts=0\ndetail=" + move.detail + "\n";
            std::string proof = R"({"kind":"round","db":"VUZORU","game_id":")" + id + R"(","round":)" +
                                std::to_string(move.round) + R"(,"proof":")" + base64(fields) + "\"}";
            if (!c.exchange(bench::signedRequest("POST", "/v1/proofs", proof, token), status, body) || status != 200)
                return false;
        }
        if (!c.exchange(bench::signedRequest("PUT", mine, move.json, token, ifMatch), status, body) || status != 200)
            return false;
        return c.exchange(bench::signedRequest("PUT", theirs, move.json, token, ifMatch), status, body) &&
               status == 200;
    };
}

void measure(const Options& o, const char* engine, int port) {
    const bench::Layout& l = o.layout;
    auto find = [&](uint64_t i, bench::Connection& c) {
        uint64_t h = i * 0x9E3779B97F4A7C15ULL;
        // The low bits of a product depend on nothing but the low bits of i, so the high bits are
        // folded in before the remainder. This spreads neighbouring units over the whole store.
        int64_t m = static_cast<int64_t>((h ^ (h >> 29)) % static_cast<uint64_t>(l.matches));
        int64_t caller = bench::creatorOf(l, m);
        std::string target = "/v1/db/VUZORU/games_" + bench::playerName(caller) +
                             "/find?key=game_id&value=" + bench::gameId(m);
        int status = 0;
        std::string body;
        return c.exchange(bench::signedRequest("GET", target, "", bench::sessionToken(caller)), status, body) &&
               status == 200;
    };
    // Warm the caches and the connections before measuring.
    bench::runLoad(port, 5000, 1, 32, find);
    for (double rate : o.findRates) {
        // Each connection is a thread with one request under way. 25000 a second gets 166 of them,
        // which leaves each about 6.6 ms a request before it falls behind; 5000 gets 33, and 16 is
        // the least.
        int conns = std::max(16, static_cast<int>(rate / 150));
        double cpu = 0, service = 0;
        bench::LoadResult r = measured(port, rate, o.seconds, conns, find, cpu, service);
        row(engine, "find (HTTP)", r, cpu, service);
    }
    for (double rate : o.roundRates) {
        // A round is three requests in a row, so each thread gets a longer slot: 2000 a second
        // uses 100 connections, or 50 ms a round.
        int conns = std::max(16, static_cast<int>(rate / 20));
        double cpu = 0, service = 0;
        bench::LoadResult r = measured(port, rate, o.seconds, conns, roundWork(l, 977, false), cpu, service);
        row(engine, "round (find + 2 updates)", r, cpu, service);
    }
}

// The verified round submissions (the service runs the referee): what verification adds to a round.
void measureVerified(const Options& o, const char* engine, int port) {
    // Warm the new service's connections and the referee workers (and let the old service's PostgreSQL
    // backends exit, which the CPU meter would otherwise count as negative time).
    bench::runLoad(port, 25, 1, 16, roundWork(o.layout, 5555, true));
    for (double rate : o.verifiedRates) {
        // The default rates give 1, 5 and 15 here, so the floor of 16 connections applies to all
        // three.
        int conns = std::max(16, static_cast<int>(rate / 20));
        double cpu = 0, service = 0;
        bench::LoadResult r = measured(port, rate, o.seconds, conns, roundWork(o.layout, 7777, true), cpu, service);
        row(engine, "verified round (+ proof)", r, cpu, service);
    }
}

// The anchor of the PostgreSQL find: `pgbench -S` (one indexed select a transaction, prepared) on the
// same database and cluster, pinned like the load generator; its CPU per transaction is PostgreSQL's.
void pgbenchAnchor(const Options& o, const std::string& socket, const std::string& database) {
    // The first candidate that can be executed is taken. A machine without pgbench loses this one
    // row, and the benchmark goes on.
    std::string bin;
    for (const char* candidate : {"/usr/lib/postgresql/15/bin/pgbench", "/usr/bin/pgbench"})
        if (access(candidate, X_OK) == 0) {
            bin = candidate;
            break;
        }
    if (bin.empty()) {
        std::fprintf(stderr, "service_bench: no pgbench; its anchor is left out\n");
        return;
    }
    std::string common = "'" + bin + "' -h '" + socket + "' -p 5432 -U postgres ";
    std::string marker = o.work + "/pgbench-initialized";
    if (!std::filesystem::exists(marker)) {
        // Scale 10 gives pgbench's accounts table a million rows, and the tables are made next to
        // the benchmark's own in the same database.
        std::string init = common + "-i -q -s 10 '" + database + "' > /dev/null 2>&1";
        if (std::system(init.c_str()) != 0) {
            std::fprintf(stderr, "service_bench: pgbench -i failed; its anchor is left out\n");
            return;
        }
        std::ofstream(marker) << "ok\n";
    }
    std::string out = o.work + "/pgbench.txt";
    // Eight clients match the eight database connections the service is started with. -n leaves
    // out the vacuum before the run, and the report goes to a file that is read back below.
    std::string run = "taskset -c " + o.clientCpus + " " + common + "-S -n -M prepared -c 8 -j 4 -T " +
                      std::to_string(static_cast<int>(o.pgbenchSeconds)) + " '" + database + "' > '" + out + "' 2>&1";
    double before = meter.total();
    int status = std::system(run.c_str());
    double cpu = meter.total() - before;
    std::ifstream in(out);
    long transactions = 0;
    double latencyMs = 0;
    for (std::string line; std::getline(in, line);) {
        // The labels are matched at the start of the line and the numbers read right behind them.
        // If the transactions line is absent the count stays 0, which is treated as a failed run.
        if (line.rfind("number of transactions actually processed:", 0) == 0)
            transactions = std::atol(line.c_str() + 43);
        if (line.rfind("latency average =", 0) == 0) latencyMs = std::atof(line.c_str() + 17);
    }
    if (status != 0 || transactions <= 0) {
        std::fprintf(stderr, "service_bench: pgbench -S failed (see %s)\n", out.c_str());
        return;
    }
    bench::LoadResult r;
    r.achieved = transactions / o.pgbenchSeconds;
    r.done = static_cast<uint64_t>(transactions);
    r.p50 = latencyMs;  // pgbench reports the mean
    row("postgresql", "pgbench -S (mean lat.)", r, cpu * 1e6 / static_cast<double>(transactions));
}

// Passes the cluster's directory and CPUs to the script as environment variables and runs it with
// the action, start or stop. Its output is dropped but its errors still reach stderr. The result
// is true for exit status 0 alone.
bool runScript(const Options& o, const char* action, const std::string& state) {
    std::string command = "PG_CLUSTER_DIR='" + o.work + "/pg' PG_CLUSTER_DURABLE=1 PG_CLUSTER_CPUS='" + o.serverCpus +
                          "' '" + o.buildDir + "/../../tests/server/pg-cluster' " + action + " '" + state +
                          "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // The program sits in the bin directory of the build, so two steps up from
    // /b/bin/service_bench gives /b.
    std::string self = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    o.buildDir = self;
    // Each option takes a value, so the arguments are read in pairs.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--build-dir")
            o.buildDir = v;
        else if (a == "--work")
            o.work = v;
        else if (a == "--matches")
            o.layout.matches = std::atoll(v.c_str());
        else if (a == "--players")
            o.layout.players = std::atoll(v.c_str());
        else if (a == "--server-cpus")
            o.serverCpus = v;
        else if (a == "--client-cpus")
            o.clientCpus = v;
        else if (a == "--seconds")
            o.seconds = std::atof(v.c_str());
        else if (a == "--find-rates")
            o.findRates = numbers(v.c_str());
        else if (a == "--round-rates")
            o.roundRates = numbers(v.c_str());
        else if (a == "--threads")
            o.threads = std::atoi(v.c_str());
        else if (a == "--referee")
            o.referee = v;
        else if (a == "--verified-rates")
            o.verifiedRates = numbers(v.c_str());
        else if (a == "--pgbench-seconds")
            o.pgbenchSeconds = std::atof(v.c_str());
        else if (a == "--engines") {
            // A list given by the user replaces the default. Any name other than sqlite takes the
            // PostgreSQL branch further down.
            o.engines.clear();
            std::string s = v;
            for (size_t p = 0; p <= s.size();) {
                size_t c = s.find(',', p);
                o.engines.push_back(s.substr(p, c == std::string::npos ? std::string::npos : c - p));
                if (c == std::string::npos) break;
                p = c + 1;
            }
        } else {
            std::fprintf(stderr, "service_bench: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // These defaults hang on buildDir, so they are filled in after all options have been read.
    if (o.work.empty()) o.work = o.buildDir + "/service-bench";
    if (o.referee.empty()) o.referee = o.buildDir + "/bin/test_referee";
    std::filesystem::create_directories(o.work);
    // Comes before the first use of libsodium in seeding and signing. It returns 1 when already
    // initialized, so just a negative value is a failure.
    if (sodium_init() < 0) return 1;
    cpu_set_t client = cpus(o.clientCpus);
    // Set before any thread or child exists, so the load threads inherit it. The service's child
    // process replaces it with its own set.
    sched_setaffinity(0, sizeof client, &client);

    std::printf(
        "service benchmark: %lld match documents in %lld collections of %lld players; service on cpus %s "
        "(%d HTTP threads), load generator on cpus %s, %.0f s per step\n",
        static_cast<long long>(o.layout.matches), static_cast<long long>(o.layout.players),
        static_cast<long long>(o.layout.players), o.serverCpus.c_str(), o.threads, o.clientCpus.c_str(), o.seconds);
    std::printf("%-11s %-24s %10s %11s %9s %9s %9s %9s %8s %10s %10s\n", "engine", "scenario", "offered/s",
                "achieved/s", "p50 ms", "p99 ms", "p99.9 ms", "max ms", "failed", "cpu us/op", "service us");
    // The layout is part of the store's and the marker's name, for example 1000000x100000, so
    // other sizes get a store of their own.
    std::string tag = std::to_string(o.layout.matches) + "x" + std::to_string(o.layout.players);
    int failures = 0;
    for (const std::string& engine : o.engines) {
        std::string database, error;
        std::string marker = o.work + "/" + engine + "-" + tag + ".seeded";
        std::string state = o.work + "/pgstate";
        if (engine == "sqlite") {
            std::string path = o.work + "/bench-" + tag + ".sqlite";
            // The marker is written after seeding has succeeded. A run that was broken off leaves
            // none, so the next one removes the half-filled file and starts again.
            if (!std::filesystem::exists(marker)) {
                std::fprintf(stderr, "service_bench: seeding SQLite (once; kept in %s)\n", o.work.c_str());
                std::filesystem::remove(path);
                // The side files belong to the old database; a log left behind must not be there
                // when a new file takes the same name.
                std::filesystem::remove(path + "-wal");
                std::filesystem::remove(path + "-shm");
                if (!bench::seedSqlite(path, o.layout, error)) {
                    std::fprintf(stderr, "service_bench: %s\n", error.c_str());
                    return 1;
                }
                std::ofstream(marker) << "ok\n";
            }
            // Runs before the service is started, so no other process competes for the file or the
            // CPU.
            rawSqlite(o, path);
            database = "sqlite:" + path;
        } else {
            if (!runScript(o, "start", state)) {
                std::fprintf(stderr, "service_bench: cannot start PostgreSQL; skipped\n");
                continue;
            }
            // The script leaves the socket directory in its state directory; libpq takes that path
            // as the host.
            std::ifstream in(state + "/socket");
            std::string socket;
            std::getline(in, socket);
            std::string base = "host=" + socket + " port=5432 user=postgres";
            std::string name = "bench_" + tag;
            if (!std::filesystem::exists(marker)) {
                std::fprintf(stderr, "service_bench: seeding PostgreSQL (once; kept in %s/pg)\n", o.work.c_str());
                // A database cannot be dropped or created from inside itself, so this connection
                // goes to the postgres database.
                PGconn* c = PQconnectdb((base + " dbname=postgres").c_str());
                PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + name).c_str()));
                PQclear(PQexec(c, ("CREATE DATABASE " + name).c_str()));
                PQfinish(c);
                if (!bench::seedPostgres(base + " dbname=" + name, o.layout, error)) {
                    std::fprintf(stderr, "service_bench: %s\n", error.c_str());
                    // The cluster was started by a script and would outlive this program, so this
                    // early return has to stop it too.
                    runScript(o, "stop", state);
                    return 1;
                }
                std::ofstream(marker) << "ok\n";
            }
            database = "postgresql:" + base + " dbname=" + name;
            std::ifstream pidFile(o.work + "/pg/data/postmaster.pid");
            // The first line of this file is the postmaster's process id. If it cannot be read,
            // the value stays below 1 and the meter leaves PostgreSQL out.
            pidFile >> meter.postmaster;
            pgbenchAnchor(o, socket, name);
        }
        Server server;
        if (!server.start(o, database)) {
            std::fprintf(stderr, "service_bench: the service did not start (see %s/server.log)\n", o.work.c_str());
            ++failures;
        } else {
            // The meter, the counters and the watched pid must all refer to the new process before
            // measure starts, as measured uses them without being passed them.
            meter.server = server.pid;
            requestsSent = 0;
            watchedServer = server.pid;
            rssAfterSteps.clear();
            MemoryWatch memory(server.pid);
            measure(o, engine.c_str(), server.port);
            // Read while the service still runs; once it has stopped, /proc has nothing for it and
            // the figures would be 0.
            Resident end = resident(server.pid);
            memory.finish();
            // Growth in MB over requests in millions: a rise from 20480 to 30720 kB over 500000
            // requests is 10 / 0.5 = 20.
            double growthPerMillion = requestsSent
                                          ? (end.now - memory.start().now) / 1024.0 / (requestsSent.load() / 1e6)
                                          : 0;
            std::string steps;
            for (long kb : rssAfterSteps) steps += (steps.empty() ? "" : ",") + std::to_string(kb / 1024);
            // The highest figure also takes in the end reading, because the last sample may be
            // some 100 ms older.
            std::printf(
                "memory %s rss_start_mb %.1f rss_end_mb %.1f rss_highest_mb %.1f hwm_mb %.1f requests %llu "
                "growth_mb_per_million %.2f rss_mb_after_each_step %s\n",
                engine.c_str(), memory.start().now / 1024.0, end.now / 1024.0,
                std::max(memory.highest(), end.now) / 1024.0, end.peak / 1024.0,
                static_cast<unsigned long long>(requestsSent.load()), growthPerMillion,
                steps.empty() ? "-" : steps.c_str());
            // Cleared before the service is stopped, so the verified steps do not sample a pid
            // that no longer belongs to it.
            watchedServer = -1;
            std::fflush(stdout);
            server.stop();
        }
        // The same store with round verification on: each round's proof goes through the referee pool.
        Server refereed;
        // A missing referee skips the verified rounds without counting as a failure; a service
        // that does not start with one does count.
        if (access(o.referee.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "service_bench: no referee at %s; verified rounds skipped\n", o.referee.c_str());
        } else if (!refereed.start(o, database, {"--referee", o.referee, "--referee-assets", o.work})) {
            std::fprintf(stderr, "service_bench: the refereed service did not start (see %s/server.log)\n",
                         o.work.c_str());
            ++failures;
        } else {
            meter.server = refereed.pid;
            measureVerified(o, engine.c_str(), refereed.port);
            refereed.stop();
        }
        // Stopped before the next engine is measured, so that PostgreSQL's processes no longer use
        // the server CPUs.
        if (engine != "sqlite") runScript(o, "stop", state);
        meter = CpuMeter{};
    }
    return failures ? 1 : 0;
}
