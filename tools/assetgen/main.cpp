// assetgen: builds the game's art and sound pack from the manifest.
//
//   assetgen --manifest tools/assetgen/manifest.txt --files tools/assetgen/files
//       --out build/assets --carserver build/carserver
//
// Every entry is written into its search-path folder below --out (or below --carserver for the
// downloadable car pictures). Entries are independent, so they are drawn on all cores.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"
#include "Canvas.h"
#include "FontPage.h"
#include "Manifest.h"
#include "SoundSynth.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Turns each manifest entry into one file on disk and reports failure through the exit status. The
// arguments and the manifest are checked first, so a bad option or a repeated name stops the run
// before anything is drawn. A pool of threads then takes entries by index from a shared counter
// and hands each one to build, which picks a writer by the entry's kind. A failed entry is logged
// and counted but does not stop the others.
struct Options {
    std::string manifest, files, out, carserver;
};

// Reads the arguments as flag and value pairs, two at a time, so a repeated flag keeps its last
// value. An unknown flag fails at once, and all four options must end up non-empty.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--manifest")
            o.manifest = v;
        else if (k == "--files")
            o.files = v;
        else if (k == "--out")
            o.out = v;
        else if (k == "--carserver")
            o.carserver = v;
        else
            return false;
    }
    return !o.manifest.empty() && !o.files.empty() && !o.out.empty() && !o.carserver.empty();
}

// For car server entries the "@carserver/" marker is cut off the folder: "@carserver/a" with name
// "b.png" becomes a/b.png below the car server directory.
fs::path targetPath(const Options& o, const ManifestEntry& e) {
    if (e.inCarServer()) return fs::path(o.carserver) / e.folder.substr(std::string("@carserver/").size()) / e.name;
    return fs::path(o.out) / e.folder / e.name;
}

bool build(const Options& o, const ManifestEntry& e, std::string& error) {
    fs::path target = targetPath(o, e);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // Written beside the target and renamed, so a half-written file never carries the real name.
    fs::path tmp = target;
    // Appends to the file name, so "b.png" becomes "b.png.tmp"; the picture format therefore has
    // to be chosen from e.name below, not from this path.
    tmp += ".tmp";
    bool ok = false;
    if (e.kind == "bmfont") {
        ok = writeFontDescription(e, tmp.string(), error);
    } else if (e.kind == "fontpage") {
        ok = writeFontPage(e, tmp.string(), error);
    } else if (e.kind == "sound") {
        ok = writeSound(e, tmp.string(), error);
    } else if (e.kind == "copy") {
        fs::path src = fs::path(o.files) / e.param("file", e.name);
        ok = fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
        if (!ok) error = "cannot copy " + src.string() + ": " + ec.message();
    } else if (e.isPicture()) {
        Canvas canvas(e.widthPt, e.heightPt);
        if (drawPicture(e, canvas, error)) {
            // The size test keeps size() - 4 from wrapping around on short names. The match is
            // case-sensitive, and other names are written as PNG.
            bool jpeg = e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".jpg") == 0;
            ok = jpeg ? canvas.writeJPEG(tmp.string()) : canvas.writePNG(tmp.string());
            if (!ok) error = "cannot write " + tmp.string();
        }
    } else {
        error = "no way to build kind \"" + e.kind + "\"";
    }
    if (ok) {
        // The temporary file sits in the target's own folder, so this stays on one file system and
        // replaces a file from an earlier run.
        fs::rename(tmp, target, ec);
        if (ec) {
            error = "cannot rename to " + target.string() + ": " + ec.message();
            ok = false;
        }
    } else {
        fs::remove(tmp, ec);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::fprintf(stderr, "usage: assetgen --manifest FILE --files DIR --out DIR --carserver DIR\n");
        return 2;
    }
    Manifest m;
    std::string err;
    if (!loadManifest(o.manifest, m, &err)) {
        std::fprintf(stderr, "assetgen: %s: %s\n", o.manifest.c_str(), err.c_str());
        return 1;
    }
    // One name must mean one file: a name in two search folders would hide one of them.
    std::map<std::string, int> seen;
    for (const auto& e : m.entries) {
        if (e.inCarServer()) continue;
        // emplace leaves an existing element alone, so on a duplicate it->second is still the line
        // of the first listing.
        auto [it, fresh] = seen.emplace(e.name, e.line);
        if (!fresh) {
            std::fprintf(stderr, "assetgen: line %d: %s already listed at line %d\n", e.line, e.name.c_str(),
                         it->second);
            return 1;
        }
    }
    std::error_code ec;
    for (const auto& folder : searchFolders()) fs::create_directories(fs::path(o.out) / folder, ec);

    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex logMutex;
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
    // worker.
    unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            // next++ is atomic and yields the old value, so no two workers get the same index.
            for (size_t i = next++; i < m.entries.size(); i = next++) {
                std::string error;
                if (!build(o, m.entries[i], error)) {
                    ++failures;
                    std::lock_guard<std::mutex> lock(logMutex);
                    std::fprintf(stderr, "assetgen: line %d: %s: %s\n", m.entries[i].line, m.entries[i].name.c_str(),
                                 error.c_str());
                }
            }
        });
    }
    // The threads use main's locals by reference, so they must finish before main returns and
    // before the failure count is final.
    for (auto& t : pool) t.join();
    if (failures > 0) {
        std::fprintf(stderr, "assetgen: %d of %zu files failed\n", failures.load(), m.entries.size());
        return 1;
    }
    std::printf("assetgen: %zu files written\n", m.entries.size());
    return 0;
}
