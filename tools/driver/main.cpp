// driver: runs the game (or the engine demo) headless and executes a script of commands.
//
//   driver [--assets DIR] [--data-dir DIR] [--cloud-url URL] [--script FILE | -] [--engine-demo]
//          [--quiet] [--stats] [--durable | --no-fsync]
//   driver [--assets DIR] --replay FILE
//
// --replay plays the pit stop proof in FILE (its base64 text) with no input but its own and prints
// the round's texts: outcome, total, loose nuts and the six section times.
// The script format is described in docs/driver.md. Exit status 0 when every command succeeded,
// 1 when a command failed (the message names the line), 2 for bad arguments or a failed start.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cloud/CloudAPI.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "platform/Services.h"
#include "platform/recording/CallLog.h"
#include "runtime/bots/GameCommands.h"
#include "runtime/host/EngineDemo.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/ProofReplay.h"
#include "runtime/host/ServicePushDevice.h"
#include "runtime/script/ScriptRunner.h"

namespace {

int usage() {
    std::cerr << "usage: driver [--assets DIR] [--data-dir DIR] [--cloud-url URL] [--script FILE | -] [--engine-demo]\n"
                 "              [--quiet] [--stats] [--durable | --no-fsync]\n"
                 "       driver [--assets DIR] --replay FILE\n";
    return 2;
}

// The resident memory of this process in KiB (0 when /proc cannot tell).
long residentKiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int replay(tvo::runtime::GameHost& host, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "driver: cannot read '" << file << "'\n";
        return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    const tvo::runtime::ProofReplayResult r = tvo::runtime::replayProofText(host, text);
    if (!r.ok) {
        std::cerr << "driver: the proof does not replay: " << r.error << "\n";
        return 1;
    }
    std::cout << "replay " << tvo::proof::kindName(r.header.kind) << " outcome " << r.outcome << " total " << r.total
              << " loose_nuts " << r.looseNuts << " detail " << r.detail << " frames " << r.frames << "\n";
    std::cout.flush();
    host.shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tvo::runtime::GameHost::Options options;
    std::string script, cloudUrl, replayFile;
    bool demo = false, stats = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--assets") {
            if (!value(options.assetsDir)) return usage();
        } else if (arg == "--data-dir") {
            if (!value(options.writableDir)) return usage();
        } else if (arg == "--cloud-url") {
            if (!value(cloudUrl)) return usage();
        } else if (arg == "--script") {
            if (!value(script)) return usage();
        } else if (arg == "--replay") {
            if (!value(replayFile)) return usage();
        } else if (arg == "--engine-demo") {
            demo = true;
        } else if (arg == "--quiet") {
            tvo::setLogEnabled(false);
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg == "--durable") {
            options.durability = tvo::runtime::GameHost::Options::Durability::On;
        } else if (arg == "--no-fsync") {
            options.durability = tvo::runtime::GameHost::Options::Durability::Off;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "driver: unknown argument '" << arg << "'\n";
            return usage();
        }
    }
    options.bootGame = !demo;

    // The recorders' logs (sounds, analytics ...) keep the newest calls only: a script of hundreds of
    // stops would otherwise grow by every sound of every stop.
    tvo::platform::CallLog::setMaxKept(256);
    tvo::runtime::ServicePushDevice pushDevice;  // outlives the host, which may still reach it
    tvo::runtime::GameHost host(options);
    if (!host.isBooted()) {
        std::cerr << "driver: the game did not start\n";
        return 2;
    }
    if (!cloudUrl.empty()) tvo::cloud::CloudAPI::setBaseUrl(cloudUrl);
    if (demo) tvo::Director::getInstance()->runWithScene(tvo::runtime::createEngineDemoScene());
    // One frame so the first scene is entered and drawn before the script looks at it.
    host.stepFrames(1);
    if (!replayFile.empty()) return replay(host, replayFile);

    // The device side of push messages, backed by the service: fetched only when a script asks
    // (push fetch); its banners are the headless ones the host installed.
    tvo::platform::Services services;
    services.pushDevice = &pushDevice;
    tvo::platform::install(services);
    tvo::runtime::ScriptRunner runner(host, std::cout);
    tvo::runtime::registerGameCommands(runner);
    runner.registerCommand("memory", [](tvo::runtime::ScriptRunner& r, const std::vector<std::string>&, std::string&) {
        r.out() << "memory: resident_kib=" << residentKiB() << "\n";
        return true;
    });
    bool ok;
    if (script == "-")
        ok = runner.runStream(std::cin);
    else if (!script.empty())
        ok = runner.runFile(script);
    else if (demo)
        ok = runner.runString(tvo::runtime::engineDemoScript());
    else
        ok = true;
    std::cout.flush();
    if (stats) {
        const auto frames = tvo::Director::getInstance()->getFrameCount();
        std::cerr << "driver: frames=" << frames << " simulated_s=" << double(frames) / 60.0
                  << " resident_kib=" << residentKiB() << "\n";
    }
    if (!ok) {
        std::cerr << "driver: " << runner.lastError() << "\n";
        return 1;
    }
    host.shutdown();
    return 0;
}
