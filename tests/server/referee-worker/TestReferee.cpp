// A stand-in for the referee binary in the service tests. It speaks the referee's line protocol (one
// base64 proof a line on stdin, one JSON answer a line on stdout) but its "proof" is plain fields,
// "name=value" lines, whose values it echoes as the replay's result. The field "mode" makes it misbehave
// on demand, so the tests can show what a crash, a hang or a memory hog costs the service:
//   crash    aborts          spin     loops without end     hog      allocates until refused
//   garbage  answers a line that is not JSON                refuse   answers "ok":false
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

bool decodeBase64(const std::string& in, std::string& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (in.size() % 4 != 0) return false;
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        for (int j = 0; j < 4; ++j) v[j] = in[i + j] == '=' ? 0 : value(in[i + j]);
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) return false;
        unsigned n = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
        out += char(n >> 16);
        if (in[i + 2] != '=') out += char((n >> 8) & 0xff);
        if (in[i + 3] != '=') out += char(n & 0xff);
    }
    return true;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

void answer(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    struct stat st {};
    if (argc != 3 || std::strcmp(argv[1], "--assets") != 0 || stat(argv[2], &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "usage: test_referee --assets DIR\n");
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string plain;
        std::map<std::string, std::string> fields;
        if (!decodeBase64(line, plain)) {
            answer(R"({"ok":false,"error":"not base64"})");
            continue;
        }
        size_t start = 0;
        while (start < plain.size()) {
            size_t end = plain.find('\n', start);
            if (end == std::string::npos) end = plain.size();
            std::string field = plain.substr(start, end - start);
            size_t eq = field.find('=');
            if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
            start = end + 1;
        }
        const std::string mode = fields["mode"];
        if (mode == "crash") std::abort();
        if (mode == "spin") {
            std::atomic<unsigned long> turns{0};
            for (;;) turns.fetch_add(1, std::memory_order_relaxed);
        }
        if (mode == "hog") {
            std::vector<char*> blocks;
            for (;;) {
                char* block = static_cast<char*>(std::malloc(64 << 20));
                if (!block) std::abort();
                std::memset(block, 1, 64 << 20);
                blocks.push_back(block);
            }
        }
        if (mode == "garbage") {
            answer("this is no answer");
            continue;
        }
        if (mode == "refuse" || fields.count("kind") == 0) {
            answer(R"({"ok":false,"error":"the proof does not decode"})");
            continue;
        }
        std::string out = "{\"ok\":true";
        // Texts and numbers as torvalo-referee answers them (the loose nuts a number).
        for (const char* text : {"kind", "player", "game_id", "outcome", "total", "detail"})
            if (fields.count(text)) out += std::string(",\"") + text + "\":\"" + escaped(fields[text]) + "\"";
        for (const char* number :
             {"round", "car", "trouble_maker", "trouble_maker_round", "rules", "frames", "loose_nuts"})
            if (fields.count(number))
                out += std::string(",\"") + number + "\":" + std::to_string(std::atoi(fields[number].c_str()));
        answer(out + "}");
    }
    return 0;
}
